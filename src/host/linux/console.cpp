#include "host/linux/console.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "host/linux/event_loop.hpp"
#include "host/linux/signals.hpp"
#include "host/timing/frame_pacer.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

// How long the rest of a key's byte sequence may take to arrive after its first byte.
constexpr auto sequence_time = std::chrono::milliseconds(50);

int fd_of(pc::Handle handle) {
    return handle == pc::Handle::standard_input ? 0 : 1;
}

// Waits until the terminal or the wake pipe of the end signals has something to read.
void wait_for_either(int terminal_fd, int wake_fd) {
    std::array<pollfd, 2> watched{{{terminal_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}}};
    ::poll(watched.data(), watched.size(), -1);
}

}  // namespace

Console::Console(Terminal& terminal, const EndSignals& signals, KeySource keys,
                 pc::KeyboardService& keyboard, EventLoop& input)
    : NativeConsole(keys, keyboard),
      terminal_(terminal),
      signals_(signals),
      input_(input),
      break_checking_(!terminal.is_present() || terminal.had_signal_keys()) {}

pc::DeviceInfo Console::device_of(pc::Handle handle) {
    const int fd = fd_of(handle);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {};
    }
    if (::isatty(fd)) {
        return console_device;
    }
    return {S_ISCHR(status.st_mode) ? pc::DeviceInfo::character_device : std::uint16_t{0}};
}

void Console::keep_display_alive() {
    input_.keep_display_alive();
}

std::optional<std::uint8_t> Console::read_byte() {
    if (const auto byte = standard_input_.take_read_ahead()) {
        return byte;
    }
    return read_into_read_ahead();
}

// Out of line, so that taking a byte read ahead, on every key, saves and restores no registers
// for the reads that this does once a block.
[[gnu::noinline]] std::optional<std::uint8_t> Console::read_into_read_ahead() {
    for (;;) {
        if (!standard_input_.is_file() && !standard_input_.has_bytes_waiting()) {
            input_.wait_until_readable(0);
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

void Console::wait_for_key() {
    terminal_.discard_input();
    std::array<std::uint8_t, 64> bytes{};
    while (terminal_.is_present() && !terminal_.is_hung_up() && !signals_.is_raised()) {
        wait_for_either(terminal_.fd(), signals_.wake_fd());
        input_.stop_process_if_asked();
        if (terminal_.read_available(bytes) > 0) {
            // The rest of a key's sequence is part of the same keystroke.
            terminal_.wait_for_input(timeout_of(sequence_time));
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

}  // namespace host
