// The main loop's cost: a pass with no key waiting, with a movement keystroke, with the keys of
// the key table in turn and at random, and the heap allocations of a pass.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_counter.hpp"
#include "app/program.hpp"
#include "pc/machine.hpp"

namespace {

// A host whose keyboard delivers the keys of `keys` one per pump, round and round (none when it
// is empty), or whose redirected standard input repeats `input` for ever; nothing it does costs
// more than the program's own work.
class BenchHost : public pc::Dos, public pc::TextScreen, public pc::KeySource {
  public:
    BenchHost(std::vector<pc::Keystroke> keys, std::string input)
        : keys_(std::move(keys)), input_(std::move(input)) {}

    pc::DeviceInfo device_information(pc::Handle handle) override {
        const bool is_redirected = handle == pc::Handle::standard_input && !input_.empty();
        return {is_redirected ? std::uint16_t{0}
                              : std::uint16_t{pc::DeviceInfo::character_device |
                                              pc::DeviceInfo::console_input |
                                              pc::DeviceInfo::console_output}};
    }
    std::optional<std::uint8_t> read_standard_input() override {
        const auto byte = static_cast<std::uint8_t>(input_[next_byte_]);
        next_byte_ = (next_byte_ + 1) % input_.size();
        return byte;
    }
    bool break_checking() override { return true; }
    void set_break_checking(bool) override {}
    void write_console(std::uint8_t) override {}
    void flush_and_wait_for_key() override {}
    void blank(pc::TextArea, int) override {}
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
    void pump_keys(pc::KeyboardService& keyboard) override {
        if (!keys_.empty()) {
            keyboard.push(keys_[next_key_]);
            next_key_ = (next_key_ + 1) % keys_.size();
        }
    }

  private:
    void exit_process(std::uint8_t) override { std::abort(); }

    std::vector<pc::Keystroke> keys_;
    std::size_t next_key_ = 0;
    std::string input_;
    std::size_t next_byte_ = 0;
};

std::vector<pc::Keystroke> typed(std::string_view characters) {
    std::vector<pc::Keystroke> keys;
    for (const char c : characters) {
        keys.push_back(pc::Keystroke::of(0, static_cast<std::uint8_t>(c)));
    }
    return keys;
}

// The program started on a colour display.
struct BenchProgram {
    explicit BenchProgram(std::vector<pc::Keystroke> keys, std::string input = {})
        : host(std::move(keys), std::move(input)),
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

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs passes for the benchmark and reports the heap allocations they made, per pass, with its
// goal. The passes of a warm-up come first: the first run of each draw-command string parses it.
void run_passes(benchmark::State& state, BenchProgram& bench) {
    constexpr int warm_up_passes = 1000;
    for (int pass = 0; pass < warm_up_passes; ++pass) {
        bench.program.pass();
    }
    const long allocations_before = allocation_count();
    for (auto _ : state) {
        bench.program.pass();
    }
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocation_count() - allocations_before) /
        static_cast<double>(state.iterations());
    state.SetLabel("goal: 0 allocations per pass");
}

void idle_pass(benchmark::State& state) {
    BenchProgram bench({});
    run_passes(state, bench);
}
BENCHMARK(idle_pass);

// "d": the poll, the upper-casing, the comparisons and the two draw-command strings. The pen
// walks off the right edge and on through 16-bit space, as a held key would take it.
void movement_keystroke(benchmark::State& state) {
    BenchProgram bench(typed("d"));
    run_passes(state, bench);
}
BENCHMARK(movement_keystroke);

// Every key of the key table in both cases, but Q, which ends the process.
void every_key_of_the_key_table(benchmark::State& state) {
    BenchProgram bench(typed(" WSAD0123456789YUIOPwsadyuiop"));
    run_passes(state, bench);
}
BENCHMARK(every_key_of_the_key_table);

// Redirected input of the key table's keys but Q in a random order, which no branch predictor
// learns: the program's own work per key.
void redirected_random_mix_of_the_key_table(benchmark::State& state) {
    constexpr std::string_view keys = " WSAD0123456789YUIOPwsadyuiop";
    std::minstd_rand random(20240601);
    std::string input(1 << 20, ' ');
    for (char& key : input) {
        key = keys[random() % keys.size()];
    }
    BenchProgram bench({}, input);
    run_passes(state, bench);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(redirected_random_mix_of_the_key_table);

// Redirected input of movement, colour and ignored keys: the program's own work per byte.
void redirected_key_mix(benchmark::State& state) {
    BenchProgram bench({}, "wasdWASD0123456789yuiopxz\r\n!");
    run_passes(state, bench);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(redirected_key_mix);

// An idle hour as 10^8 passes: no memory grows and nothing is allocated.
void idle_hour(benchmark::State& state) {
    BenchProgram bench({});
    const long resident_before = peak_resident_kib();
    for (auto _ : state) {
        for (int pass = 0; pass < 100'000'000; ++pass) {
            bench.program.pass();
        }
    }
    state.counters["peak_resident_growth_kib"] =
        static_cast<double>(peak_resident_kib() - resident_before);
    state.counters["peak_resident_kib"] = static_cast<double>(peak_resident_kib());
}
BENCHMARK(idle_hour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
