// The main loop's cost: a pass with no key waiting, a pass with a movement keystroke, and the
// heap allocations of a pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "allocation_counter.hpp"
#include "app/program.hpp"
#include "pc/machine.hpp"

namespace {

// A host whose keyboard delivers one keystroke on every pump, or none, and whose console is
// the console; nothing it does costs more than the program's own work.
class BenchHost : public pc::Dos, public pc::TextScreen, public pc::KeySource {
  public:
    explicit BenchHost(std::optional<pc::Keystroke> key) : key_(key) {}

    pc::DeviceInfo device_information(pc::Handle) override {
        return {pc::DeviceInfo::character_device | pc::DeviceInfo::console_input |
                pc::DeviceInfo::console_output};
    }
    std::optional<std::uint8_t> read_standard_input() override { return std::nullopt; }
    bool break_checking() override { return true; }
    void set_break_checking(bool) override {}
    void write_console(std::uint8_t) override {}
    void flush_and_wait_for_key() override {}
    void blank(pc::TextArea, int) override {}
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
    void pump_keys(pc::KeyboardService& keyboard) override {
        if (key_) {
            keyboard.push(*key_);
        }
    }

  private:
    void exit_process(std::uint8_t) override { std::abort(); }

    std::optional<pc::Keystroke> key_;
};

// The program started on a colour display, its keyboard fed by `key`.
struct BenchProgram {
    explicit BenchProgram(std::optional<pc::Keystroke> key)
        : host(key),
          video({{pc::Adapter::vga, pc::Monitor::colour}}, host),
          keyboard(host),
          machine{video, keyboard, host},
          program(machine) {
        program.start_up();
    }

    BenchHost host;
    pc::VideoAdapter video;
    pc::KeyboardService keyboard;
    pc::Machine machine;
    app::Program program;
};

// Runs passes for the benchmark and reports the heap allocations they made, per pass.
void run_passes(benchmark::State& state, BenchProgram& bench) {
    const long allocations_before = allocation_count();
    for (auto _ : state) {
        bench.program.pass();
    }
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocation_count() - allocations_before) /
        static_cast<double>(state.iterations());
}

void idle_pass(benchmark::State& state) {
    BenchProgram bench(std::nullopt);
    run_passes(state, bench);
}
BENCHMARK(idle_pass);

// "d": the poll, the upper-casing, the comparisons and the two draw-command strings. The pen
// walks off the right edge and on through 16-bit space, as a held key would take it.
void movement_keystroke(benchmark::State& state) {
    BenchProgram bench(pc::Keystroke::of(0x20, 'd'));
    run_passes(state, bench);
}
BENCHMARK(movement_keystroke);

}  // namespace

BENCHMARK_MAIN();
