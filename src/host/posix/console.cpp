#include "host/posix/console.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/posix/event_loop.hpp"
#include "host/posix/signals.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

// How long the rest of a key's byte sequence may take to arrive after its first byte.
constexpr int sequence_time_ms = 50;
constexpr std::uint8_t hidden_cursor_bit = 0x20;
constexpr int key_line_row = pc::text_rows - 1;
// How many bytes of redirected input pass between two looks at the window.
constexpr int window_look_bytes = 1024;

int fd_of(pc::Handle handle) {
    return handle == pc::Handle::standard_input ? 0 : 1;
}

std::string cursor_to(int row, int column) {
    std::array<char, 24> sequence{};
    std::snprintf(sequence.data(), sequence.size(), "\x1b[%d;%dH", row + 1, column + 1);
    return sequence.data();
}

// Waits until the terminal or the wake pipe of the end signals has something to read.
void wait_for_either(int terminal_fd, int wake_fd) {
    std::array<pollfd, 2> watched{{{terminal_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}}};
    ::poll(watched.data(), watched.size(), -1);
}

}  // namespace

Console::Console(Terminal& terminal, const EndSignals& signals, KeySource keys)
    : terminal_(terminal),
      signals_(signals),
      keys_(keys),
      break_checking_(!terminal.is_present() || terminal.had_signal_keys()) {
    terminal_.take_over();
}

pc::DeviceInfo Console::device_information(pc::Handle handle) {
    constexpr pc::DeviceInfo console{pc::DeviceInfo::character_device |
                                     pc::DeviceInfo::console_input |
                                     pc::DeviceInfo::console_output};
    if (handle == pc::Handle::standard_input && keys_ == KeySource::keyboard) {
        return console;
    }
    const int fd = fd_of(handle);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {};
    }
    if (::isatty(fd)) {
        return console;
    }
    return {S_ISCHR(status.st_mode) ? pc::DeviceInfo::character_device : std::uint16_t{0}};
}

std::optional<std::uint8_t> Console::read_standard_input() {
    // Input that streams in never waits, so the window is looked at every so many bytes.
    if (input_ && --bytes_until_window_look_ <= 0) {
        bytes_until_window_look_ = window_look_bytes;
        input_->keep_display_alive();
    }
    if (const auto byte = standard_input_.take_read_ahead()) {
        return byte;
    }
    for (;;) {
        if (input_ && !standard_input_.is_file() && !standard_input_.has_bytes_waiting()) {
            input_->wait_until_readable(0);
        }
        switch (standard_input_.read_more()) {
            case StandardInput::Outcome::read:
                return standard_input_.take_read_ahead();
            case StandardInput::Outcome::ended:
                return std::nullopt;
            case StandardInput::Outcome::interrupted:
                if (signals_.is_raised()) {
                    throw pc::EndRequested{};
                }
        }
    }
}

bool Console::break_checking() {
    return break_checking_;
}

void Console::set_break_checking(bool on) {
    break_checking_ = on;
    terminal_.set_signal_keys(on);
}

void Console::write_console(std::uint8_t character) {
    // A signal to end gives up a write that waits, so that an output that takes nothing cannot
    // keep the program from ending.
    while (::write(1, &character, 1) < 0 && errno == EINTR && !signals_.is_raised()) {
    }
}

void Console::flush_and_wait_for_key() {
    if (keyboard_) {
        keyboard_->flush();
    }
    terminal_.discard_input();
    std::array<std::uint8_t, 64> bytes{};
    while (terminal_.is_present() && !terminal_.is_hung_up() && !signals_.is_raised()) {
        wait_for_either(terminal_.fd(), signals_.wake_fd());
        if (terminal_.read_available(bytes) > 0) {
            // The rest of a key's sequence is part of the same keystroke.
            terminal_.wait_for_input(sequence_time_ms);
            terminal_.discard_input();
            return;
        }
    }
}

void Console::exit_process(std::uint8_t status) {
    standard_input_.give_back_unused();
    terminal_.give_back();
    std::exit(status);
}

void Console::blank(pc::TextArea area, int columns) {
    const auto [top, left] = area.top_left;
    const auto [bottom, right] = area.bottom_right;
    // Whole rows of the text screen are whole rows of the terminal, however wide it is.
    const bool is_whole_rows = left == 0 && right == columns - 1;
    const std::string erase =
        is_whole_rows ? "\x1b[2K" : "\x1b[" + std::to_string(right - left + 1) + "X";
    std::string sequence =
        "\x1b"
        "7";  // blanking leaves the cursor where it is
    for (int row = top; row <= bottom; ++row) {
        sequence += cursor_to(row, left) + erase;
    }
    if (is_whole_rows && bottom == key_line_row) {
        // Down to the last text row: the terminal's own rows below it go blank too.
        sequence += cursor_to(bottom + 1, 0) + "\x1b[J";
    }
    terminal_.write(sequence +
                    "\x1b"
                    "8");
}

void Console::move_cursor(pc::TextPosition position) {
    terminal_.write(cursor_to(position.row, position.column));
}

void Console::set_cursor_shape(pc::CursorShape shape) {
    terminal_.write((shape.start_line & hidden_cursor_bit) ? "\x1b[?25l" : "\x1b[?25h");
}

}  // namespace host
