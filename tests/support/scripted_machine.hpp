#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.hpp"

namespace scripted {

// Thrown by the scripted operating system when the program ends its process.
struct ProcessEnded {
    std::uint8_t status;
};

// Keystrokes as the keyboard service delivers them.
inline constexpr pc::Keystroke up_arrow = pc::Keystroke::of(0x48, 0xE0);
inline constexpr pc::Keystroke keypad_up = pc::Keystroke::of(0x48, 0x00);
inline constexpr pc::Keystroke f1 = pc::Keystroke::of(0x3B, 0x00);
inline constexpr pc::Keystroke alt_w = pc::Keystroke::of(0x11, 0x00);
inline constexpr pc::Keystroke alt_enter = pc::Keystroke::of(0x1C, 0x00);
inline constexpr pc::Keystroke enter = pc::Keystroke::of(0x1C, 0x0D);
inline constexpr pc::Keystroke escape = pc::Keystroke::of(0x01, 0x1B);
inline constexpr pc::Keystroke tab = pc::Keystroke::of(0x0F, 0x09);
inline constexpr pc::Keystroke backspace = pc::Keystroke::of(0x0E, 0x08);
inline constexpr pc::Keystroke ctrl_c = pc::Keystroke::of(0x2E, 0x03);
inline constexpr pc::Keystroke ctrl_w = pc::Keystroke::of(0x11, 0x17);

// The keystrokes of typing `characters` (scan codes play no part for them).
std::vector<pc::Keystroke> typed(std::string_view characters);

struct Point {
    int x;
    int y;
    friend bool operator==(Point, Point) = default;
    friend std::ostream& operator<<(std::ostream& out, Point p) {
        return out << '(' << p.x << ", " << p.y << ')';
    }
};

// Every pixel of the surface that is not 0, in reading order.
std::vector<Point> marked_pixels(const pc::VideoAdapter& video);

// A PC whose host is a script: keys typed in batches, redirected input as bytes, and a 25x80
// text screen that shows console output; everything the program does is recorded.
class Machine : private pc::Dos, private pc::TextScreen, private pc::KeySource {
  public:
    struct Setup {
        pc::VideoSetup video;
        bool input_redirected = false;
        bool output_redirected = false;
        bool break_checking = true;
        std::uint8_t model_byte = pc::KeyboardService::at_model_byte;
        std::uint8_t keyboard_status_byte = pc::KeyboardService::enhanced_keyboard_present;
        // Keys already typed when the program starts.
        std::vector<pc::Keystroke> typed_ahead;
        // Each entry is typed while the program waits for a key; one entry reaches the
        // type-ahead buffer at a time.
        std::vector<std::vector<pc::Keystroke>> key_batches;
        std::string redirected_input;
        // Polls with no key left in the script before the run is stopped as still running.
        int idle_polls = 3;
    };

    explicit Machine(Setup setup);

    // Runs the program until it ends its process or the script has run out.
    void run_program();

    std::optional<std::uint8_t> exit_status() const { return exit_status_; }
    bool is_still_running() const { return !exit_status_; }
    int processes_ended() const { return processes_ended_; }
    const std::string& console_output() const { return console_output_; }
    bool break_checking_now() const { return break_checking_; }
    bool break_checking_while_running() const { return break_checking_while_running_; }
    int keys_waited_for() const { return keys_waited_for_; }
    int idle_polls_seen() const { return idle_polls_seen_; }
    // A row of the text screen, trailing blanks removed; rows count from 1.
    std::string text_row(int row) const;
    pc::TextPosition text_cursor() const { return text_cursor_; }
    pc::CursorShape text_cursor_shape() const { return text_cursor_shape_; }

    pc::VideoAdapter& video() { return video_; }
    pc::KeyboardService& keyboard() { return keyboard_; }
    pc::Machine& machine() { return machine_; }
    // Every pixel that is not 0, in reading order.
    std::vector<Point> marked_pixels() const;

  private:
    // pc::Dos
    pc::DeviceInfo device_information(pc::Handle handle) override;
    std::optional<std::uint8_t> read_standard_input() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override;
    void write_console(std::uint8_t character) override;
    void flush_and_wait_for_key() override;
    void exit_process(std::uint8_t status) override;
    // pc::TextScreen
    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition position) override { text_cursor_ = position; }
    void set_cursor_shape(pc::CursorShape shape) override { text_cursor_shape_ = shape; }
    // pc::KeySource
    void pump_keys(pc::KeyboardService& keyboard) override;

    void new_line();

    Setup setup_;
    pc::VideoAdapter video_;
    pc::KeyboardService keyboard_;
    pc::Machine machine_;
    std::deque<std::vector<pc::Keystroke>> batches_;
    std::size_t input_read_ = 0;
    bool break_checking_;
    bool break_checking_while_running_ = false;
    bool is_running_ = false;
    std::string console_output_;
    std::optional<std::uint8_t> exit_status_;
    int processes_ended_ = 0;
    int keys_waited_for_ = 0;
    int idle_polls_seen_ = 0;
    std::array<std::string, pc::text_rows> text_;
    pc::TextPosition text_cursor_{0, 0};
    pc::CursorShape text_cursor_shape_;
};

}  // namespace scripted
