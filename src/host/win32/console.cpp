/*
 * Answers a program's questions about the standard handles and does its byte input, console output
 * and waits for a key on Windows. Input bytes come from the read-ahead first, and an empty pipe is
 * waited for in the event loop, so that window messages are handled meanwhile. Waiting for a key
 * reads the console's own keyboard from ConsoleDevices, whatever standard input is. Both the
 * destructor and exit_process give unused input back.
 */
#include "host/win32/console.hpp"

#include <array>
#include <cstdlib>

#include "host/win32/event_loop.hpp"

namespace host::win32 {
namespace {

// How long the release of the key that ends a wait may take to come after its press.
constexpr DWORD key_release_ms = 50;

HANDLE standard_handle(pc::Handle handle) {
    return ::GetStdHandle(handle == pc::Handle::standard_input ? STD_INPUT_HANDLE
                                                               : STD_OUTPUT_HANDLE);
}

// Whether a console key event is a key of its own, not a lone modifier.
bool is_keystroke(const INPUT_RECORD& record) {
    // Key releases and mouse, focus or resize records do not count, so only a press can end a
    // wait.
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
        return false;
    }
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
            return false;
        default:
            return true;
    }
}

// A program started from the desktop has no standard input at all: its keys are the window's.
KeySource key_source_of(KeySource chosen) {
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE when it
    // fails.
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    return input == nullptr || input == INVALID_HANDLE_VALUE ? KeySource::keyboard : chosen;
}

}  // namespace

Console::Console(ConsoleDevices& devices, const EndEvents& end_events, KeySource keys,
                 pc::KeyboardService& keyboard, EventLoop& input)
    : NativeConsole(key_source_of(keys), keyboard),
      devices_(devices),
      end_events_(end_events),
      input_(input) {}

Console::~Console() {
    standard_input_.give_back_unused();
}

pc::DeviceInfo Console::device_of(pc::Handle handle) {
    HANDLE standard = standard_handle(handle);
    switch (::GetFileType(standard)) {
        case FILE_TYPE_CHAR:
            // A character device need not be a console: NUL is one too, but it has no console
            // mode.
            if (mode_of(standard)) {
                return console_device;
            }
            return {pc::DeviceInfo::character_device};
        default:
            return {};
    }
}

void Console::keep_display_alive() {
    input_.keep_window_alive();
}

std::optional<std::uint8_t> Console::read_byte() {
    if (const auto byte = standard_input_.take_read_ahead()) {
        return byte;
    }
    // Only an empty pipe is waited for here; a file, or a pipe with data in it, goes straight to
    // the read.
    if (standard_input_.is_pipe() && standard_input_.is_pipe_empty()) {
        input_.wait_for_byte_of_pipe(standard_input_);
    }
    if (standard_input_.read_more() == StandardInput::Outcome::ended) {
        return std::nullopt;
    }
    return standard_input_.take_read_ahead();
}

// The console's own handling of Ctrl+C (its processed input) is the break checking.
bool Console::break_checking() {
    if (const auto mode = mode_of(devices_.keyboard())) {
        return (*mode & ENABLE_PROCESSED_INPUT) != 0;
    }
    return break_checking_;
}

void Console::set_break_checking(bool on) {
    // Kept even when the console takes the mode, as break_checking falls back on it when no mode
    // can be read.
    break_checking_ = on;
    if (const auto mode = mode_of(devices_.keyboard())) {
        ::SetConsoleMode(devices_.keyboard(), on ? *mode | ENABLE_PROCESSED_INPUT
                                                 : *mode & ~DWORD{ENABLE_PROCESSED_INPUT});
    }
}

void Console::write_console(std::uint8_t character) {
    DWORD written = 0;
    ::WriteFile(standard_handle(pc::Handle::standard_output), &character, 1, &written, nullptr);
}

void Console::wait_for_key() {
    if (!devices_.has_keyboard()) {
        return;
    }
    ::FlushConsoleInputBuffer(devices_.keyboard());
    // The keyboard comes first, so WAIT_OBJECT_0 means console input; the end event, a failed wait
    // or a failed read ends the wait without a key.
    const std::array<HANDLE, 2> waited{devices_.keyboard(), end_events_.event()};
    std::array<INPUT_RECORD, 16> records{};
    for (;;) {
        DWORD count = 0;
        if (::WaitForMultipleObjects(waited.size(), waited.data(), FALSE, INFINITE) !=
                WAIT_OBJECT_0 ||
            !::ReadConsoleInputW(devices_.keyboard(), records.data(), records.size(), &count)) {
            return;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (is_keystroke(records[i])) {
                // Its release is part of the same keystroke.
                ::Sleep(key_release_ms);
                ::FlushConsoleInputBuffer(devices_.keyboard());
                return;
            }
        }
    }
}

void Console::exit_process(std::uint8_t status) {
    // std::exit runs no destructors of local objects, so the input, the keyboard's mode and the
    // cursor are given back by hand first.
    standard_input_.give_back_unused();
    devices_.give_back();
    std::exit(status);
}

}  // namespace host::win32
