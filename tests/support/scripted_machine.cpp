/*
 * Runs the whole program against a simulated PC whose keys, redirected input and settings come
 * from a Setup. Machine passes itself to the video adapter as its text screen and to the keyboard
 * as its key source, so a request for keys takes the next batch from batches_. Console output is
 * recorded in console_output_ and, unless redirected, laid out in text_. Two exceptions end a run
 * from inside these calls: ProcessEnded on exit and ScriptExhausted when the script has no more
 * keys. run_program catches both, and a test can then read the recorded state.
 */
#include "support/scripted_machine.hpp"

#include <algorithm>

#include "app/program.hpp"

namespace scripted {
namespace {

// Thrown when the program asks for a key after the script ran out: it is still running.
struct ScriptExhausted {};

constexpr int text_columns = 80;
constexpr std::uint16_t console_device = pc::DeviceInfo::character_device |
                                         pc::DeviceInfo::console_input |
                                         pc::DeviceInfo::console_output;
constexpr std::uint16_t file = 0x0000;

}  // namespace

std::vector<pc::Keystroke> typed(std::string_view characters) {
    std::vector<pc::Keystroke> keystrokes;
    for (const char c : characters) {
        keystrokes.push_back(pc::Keystroke::of(0, static_cast<std::uint8_t>(c)));
    }
    return keystrokes;
}

// The later initialisers read setup_ because the parameter has been moved from, so the class must
// declare setup_ ahead of the members built from it.
Machine::Machine(Setup setup)
    : setup_(std::move(setup)),
      video_(setup_.video, *this),
      keyboard_(*this, setup_.model_byte, setup_.keyboard_status_byte),
      machine_{video_, keyboard_, *this},
      batches_(setup_.key_batches.begin(), setup_.key_batches.end()),
      break_checking_(setup_.break_checking),
      text_cursor_shape_(setup_.video.cursor_shape) {
    text_.fill(std::string(text_columns, ' '));
    text_[0].replace(0, 10, "C:\\>PENTRL");
    text_cursor_ = {1, 0};
    for (const pc::Keystroke keystroke : setup_.typed_ahead) {
        keyboard_.push(keystroke);
    }
}

void Machine::run_program() {
    is_running_ = true;
    try {
        app::Program program(machine_);
        program.run();
    } catch (const ProcessEnded&) {
    } catch (const ScriptExhausted&) {
    }
    is_running_ = false;
}

// Rows count from 1 here. For an all-blank row find_last_not_of gives npos, and adding 1 wraps it
// to 0, so the result is empty.
std::string Machine::text_row(int row) const {
    const std::string& text = text_[static_cast<std::size_t>(row - 1)];
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<Point> marked_pixels(const pc::VideoAdapter& video) {
    std::vector<Point> marked;
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            if (video.pixel(x, y) != 0) {
                marked.push_back({x, y});
            }
        }
    }
    return marked;
}

std::vector<Point> Machine::marked_pixels() const {
    return scripted::marked_pixels(video_);
}

pc::DeviceInfo Machine::device_information(pc::Handle handle) {
    const bool is_redirected =
        handle == pc::Handle::standard_input ? setup_.input_redirected : setup_.output_redirected;
    return {is_redirected ? file : console_device};
}

std::optional<std::uint8_t> Machine::read_standard_input() {
    // Stays true once a call has come while break checking was on, even if it is switched off
    // later.
    break_checking_while_running_ |= break_checking_;
    if (input_read_ == setup_.redirected_input.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(setup_.redirected_input[input_read_++]);
}

void Machine::set_break_checking(bool on) {
    break_checking_ = on;
}

void Machine::write_console(std::uint8_t character) {
    break_checking_while_running_ |= break_checking_;
    console_output_.push_back(static_cast<char>(character));
    if (setup_.output_redirected) {
        return;
    }
    if (character == '\r') {
        text_cursor_.column = 0;
    } else if (character == '\n') {
        new_line();
    } else {
        text_[text_cursor_.row][text_cursor_.column] = static_cast<char>(character);
        // Writing in column 79 brings the column to 80, so the wrap happens at once and not at the
        // next character.
        if (++text_cursor_.column == text_columns) {
            text_cursor_.column = 0;
            new_line();
        }
    }
}

void Machine::new_line() {
    if (text_cursor_.row + 1 < pc::text_rows) {
        ++text_cursor_.row;
        return;
    }
    // Scrolls up by one: the top row moves to the end and is overwritten with blanks, while the
    // cursor stays on the last row.
    std::rotate(text_.begin(), text_.begin() + 1, text_.end());
    text_.back() = std::string(text_columns, ' ');
}

void Machine::flush_and_wait_for_key() {
    keyboard_.flush();
    if (batches_.empty()) {
        throw ScriptExhausted{};
    }
    // A batch answers one wait whatever its length; its keystrokes are dropped and do not reach
    // the buffer.
    batches_.pop_front();
    ++keys_waited_for_;
}

void Machine::exit_process(std::uint8_t status) {
    ++processes_ended_;
    exit_status_ = status;
    // Unwinds the program back to run_program, so that, as with a real exit, the caller does not
    // carry on.
    throw ProcessEnded{status};
}

void Machine::blank(pc::TextArea area, int) {
    for (int row = area.top_left.row; row <= area.bottom_right.row; ++row) {
        const int first = area.top_left.column;
        const int last = std::min<int>(area.bottom_right.column, text_columns - 1);
        // Both corners are inclusive, and as many blanks go in as characters come out, which keeps
        // the row 80 long.
        text_[static_cast<std::size_t>(row)].replace(
            static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1),
            static_cast<std::size_t>(last - first + 1), ' ');
    }
}

void Machine::pump_keys(pc::KeyboardService& keyboard) {
    break_checking_while_running_ |= break_checking_;
    if (batches_.empty()) {
        // With idle_polls at 2, the first two polls without a batch return and the third ends the
        // run.
        if (++idle_polls_seen_ > setup_.idle_polls) {
            throw ScriptExhausted{};
        }
        return;
    }
    for (const pc::Keystroke keystroke : batches_.front()) {
        keyboard.push(keystroke);
    }
    batches_.pop_front();
}

}  // namespace scripted
