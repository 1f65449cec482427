// The whole program reading arbitrary redirected input, every byte a key: it must end once with
// exit status 0, no report, and the picture and background that a model of its keys gives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "support/scripted_machine.hpp"

namespace {

using fuzz::check;

constexpr int width = pc::surface_width;
constexpr int height = pc::surface_height;
constexpr std::uint8_t dot = 3;

struct PenMove {
    std::uint8_t key;
    int dx;
    int dy;
};

// The keys as the README lists them, in upper case; lower case acts alike.
constexpr PenMove pen_moves[] = {{'W', 0, -1}, {'A', -1, 0}, {'S', 0, 1}, {'D', 1, 0}};
constexpr std::string_view colour_keys = "0123456789YUIOP";  // colours 0 to 14
constexpr std::uint8_t clear_key = ' ';
constexpr std::uint8_t quit_key = 'Q';

// What the keys leave: the pixel values, the pen anywhere in 16-bit space, the background.
class PictureModel {
  public:
    explicit PictureModel(int background) : background_(background) {}

    // Takes the keys up to the first Q, which clears the picture and ends the program.
    void type(std::string_view keys) {
        for (const char key : keys) {
            const std::uint8_t upper = upper_case_of(static_cast<std::uint8_t>(key));
            if (upper == quit_key) {
                clear();
                return;
            }
            press(upper);
        }
    }

    const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }
    int background() const { return background_; }

  private:
    static std::uint8_t upper_case_of(std::uint8_t c) {
        return static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }

    void press(std::uint8_t key) {
        if (key == clear_key) {
            return clear();
        }
        for (const PenMove& move : pen_moves) {
            if (key == move.key) {
                return move_pen(move);
            }
        }
        if (const std::size_t colour = colour_keys.find(static_cast<char>(key));
            colour != std::string_view::npos) {
            background_ = static_cast<int>(colour);
        }
    }

    void move_pen(const PenMove& move) {
        x_ = static_cast<std::int16_t>(x_ + move.dx);
        y_ = static_cast<std::int16_t>(y_ + move.dy);
        if (x_ >= 0 && x_ < width && y_ >= 0 && y_ < height) {
            pixels_[static_cast<std::size_t>(y_ * width + x_)] = dot;
        }
    }

    void clear() {
        pixels_ = {};
        x_ = width / 2;
        y_ = height / 2;
    }

    std::array<std::uint8_t, width * height> pixels_{};
    std::int16_t x_ = width / 2;
    std::int16_t y_ = height / 2;
    int background_;
};

// A colour graphics adapter already in the graphics mode: the end of the program leaves both the
// picture and the background colour on it, where they can be compared after the run.
scripted::Machine::Setup setup_reading(std::string_view input) {
    scripted::Machine::Setup setup;
    setup.video.hardware = {pc::Adapter::colour_graphics, pc::Monitor::colour};
    setup.video.equipment_byte = pc::equipment_byte_of(setup.video.hardware);
    setup.video.video_mode = pc::graphics_mode;
    setup.input_redirected = true;
    setup.redirected_input = std::string(input);
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    scripted::Machine machine(setup_reading(input));
    PictureModel model(machine.video().shown_colour(0));
    model.type(input);

    machine.run_program();
    check(machine.processes_ended() == 1, "the process did not end exactly once");
    check(machine.exit_status() == 0, "an exit status other than 0");
    check(machine.console_output().empty(), "the program wrote a report");
    check(std::ranges::equal(machine.video().surface(), model.pixels()),
          "the picture differs from the keys'");
    check(machine.video().shown_colour(0) == model.background(), "the background differs");
    return 0;
}
