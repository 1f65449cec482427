/*
 * Serves the program's console calls through Win32, over two separate routes. Bytes of input and
 * output use the standard handles and so follow redirection, while keyboard waits, break checking,
 * blanking and the cursor use the handles opened on the console itself. The constructor records
 * the keyboard mode and the cursor before anything changes them, and give_back restores them on
 * exit and on destruction. Without a console those handles are null and the recorded values empty,
 * which each console operation checks before it acts.
 */
#include "host/windows/console.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "host/windows/event_loop.hpp"

namespace host {
namespace {

constexpr std::uint8_t hidden_cursor_bit = 0x20;
constexpr int key_line_row = pc::text_rows - 1;
// How many bytes of redirected input pass between two looks at the window.
constexpr int window_look_bytes = 1024;
// How long the release of the key that ends a wait may take to come after its press.
constexpr DWORD key_release_ms = 50;

HANDLE standard_handle(pc::Handle handle) {
    return ::GetStdHandle(handle == pc::Handle::standard_input ? STD_INPUT_HANDLE
                                                               : STD_OUTPUT_HANDLE);
}

// The console's keyboard ("CONIN$") or screen ("CONOUT$"); none without a console.
HANDLE open_console(const wchar_t* name) {
    // Both access rights are asked for because the screen is queried as well as written through
    // its handle.
    HANDLE handle =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure with a value that is not null; turning it into null lets a plain
    // test tell whether there is a console.
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// GetConsoleMode fails on a handle that is no console, so an empty result also serves
// device_information as the test for one.
std::optional<DWORD> mode_of(HANDLE console) {
    DWORD mode = 0;
    if (!console || !::GetConsoleMode(console, &mode)) {
        return std::nullopt;
    }
    return mode;
}

std::optional<CONSOLE_CURSOR_INFO> cursor_of(HANDLE console) {
    CONSOLE_CURSOR_INFO cursor{};
    if (!console || !::GetConsoleCursorInfo(console, &cursor)) {
        return std::nullopt;
    }
    return cursor;
}

// Whether a console key event is a key of its own, not a lone modifier.
bool is_keystroke(const INPUT_RECORD& record) {
    // Key releases and mouse, focus or resize records do not count.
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

}  // namespace

// The handles must be set before the mode and cursor are read through them. The order of the
// declarations in the class decides this, not the order of this list.
Console::Console(const EndEvents& end_events, KeySource keys)
    : end_events_(end_events),
      keys_(keys),
      console_input_(open_console(L"CONIN$")),
      console_output_(open_console(L"CONOUT$")),
      input_mode_(mode_of(console_input_)),
      cursor_(cursor_of(console_output_)) {}

Console::~Console() {
    // Must come before the handles are closed, since the mode and cursor are restored through
    // them.
    give_back();
    for (HANDLE console : {console_input_, console_output_}) {
        if (console) {
            ::CloseHandle(console);
        }
    }
}

void Console::hide_if_its_own() {
    std::array<DWORD, 2> processes{};
    HWND console_window = ::GetConsoleWindow();
    // The call returns how many processes share the console, even when the array is too small for
    // them. Started from cmd, the shell counts too, so the result is at least 2 and the window
    // stays.
    if (console_window && ::GetConsoleProcessList(processes.data(), processes.size()) == 1) {
        ::ShowWindow(console_window, SW_HIDE);
    }
}

pc::DeviceInfo Console::device_information(pc::Handle handle) {
    constexpr pc::DeviceInfo console{pc::DeviceInfo::character_device |
                                     pc::DeviceInfo::console_input |
                                     pc::DeviceInfo::console_output};
    if (handle == pc::Handle::standard_input && keys_ == KeySource::keyboard) {
        return console;
    }
    HANDLE standard = standard_handle(handle);
    switch (::GetFileType(standard)) {
        case FILE_TYPE_CHAR:
            // The null device is a character device as well but has no console mode, so it gets
            // the device bit alone and counts as redirected.
            if (mode_of(standard)) {
                return console;
            }
            return {pc::DeviceInfo::character_device};
        default:
            return {};
    }
}

std::optional<std::uint8_t> Console::read_standard_input() {
    // Input that streams in never waits, so the window is looked at every so many bytes.
    if (input_ && --bytes_until_window_look_ <= 0) {
        // The counter starts at 0, so the first byte triggers a look, and after it every 1024th.
        bytes_until_window_look_ = window_look_bytes;
        input_->keep_window_alive();
    }
    // Bytes read ahead must be used up first, because read_more overwrites the buffer.
    if (const auto byte = standard_input_.take_read_ahead()) {
        return byte;
    }
    // Returns once a byte or the pipe's end is there, so that the read below does not block while
    // the window needs care.
    if (input_ && standard_input_.is_pipe()) {
        input_->wait_for_byte_of_pipe(standard_input_);
    }
    if (standard_input_.read_more() == StandardInput::Outcome::ended) {
        return std::nullopt;
    }
    return standard_input_.take_read_ahead();
}

// The console's own handling of Ctrl+C (its processed input) is the break checking.
bool Console::break_checking() {
    if (const auto mode = mode_of(console_input_)) {
        return (*mode & ENABLE_PROCESSED_INPUT) != 0;
    }
    return break_checking_;
}

void Console::set_break_checking(bool on) {
    // Kept even when a console holds the setting, as break_checking falls back on it whenever the
    // mode cannot be read.
    break_checking_ = on;
    if (const auto mode = mode_of(console_input_)) {
        ::SetConsoleMode(console_input_, on ? *mode | ENABLE_PROCESSED_INPUT
                                            : *mode & ~DWORD{ENABLE_PROCESSED_INPUT});
    }
}

void Console::write_console(std::uint8_t character) {
    DWORD written = 0;
    ::WriteFile(standard_handle(pc::Handle::standard_output), &character, 1, &written, nullptr);
}

void Console::flush_and_wait_for_key() {
    // Typed keys may sit in two places, the keyboard service's buffer and the console's own, and
    // both must be emptied.
    if (keyboard_) {
        keyboard_->flush();
    }
    // With no console keyboard there is nothing to wait for, so the call returns at once.
    if (!input_mode_) {
        return;
    }
    ::FlushConsoleInputBuffer(console_input_);
    // The console comes first, so WAIT_OBJECT_0 means console input. The end event yields the next
    // value and ends the wait without a key.
    const std::array<HANDLE, 2> waited{console_input_, end_events_.event()};
    std::array<INPUT_RECORD, 16> records{};
    for (;;) {
        DWORD count = 0;
        if (::WaitForMultipleObjects(waited.size(), waited.data(), FALSE, INFINITE) !=
                WAIT_OBJECT_0 ||
            !::ReadConsoleInputW(console_input_, records.data(), records.size(), &count)) {
            return;
        }
        // A batch may hold only releases or lone modifiers; then the outer loop waits again.
        for (DWORD i = 0; i < count; ++i) {
            if (is_keystroke(records[i])) {
                // Its release is part of the same keystroke.
                ::Sleep(key_release_ms);
                ::FlushConsoleInputBuffer(console_input_);
                return;
            }
        }
    }
}

void Console::exit_process(std::uint8_t status) {
    // std::exit does not destroy local objects, so the destructor cannot be relied on to do this.
    give_back();
    std::exit(status);
}

void Console::give_back() {
    // Running this twice does no harm: the second time no unused input is left, and the same mode
    // and cursor are set again.
    standard_input_.give_back_unused();
    if (input_mode_) {
        ::SetConsoleMode(console_input_, *input_mode_);
    }
    if (cursor_) {
        ::SetConsoleCursorInfo(console_output_, &*cursor_);
    }
}

std::optional<SMALL_RECT> Console::visible_part() const {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!console_output_ || !::GetConsoleScreenBufferInfo(console_output_, &screen)) {
        return std::nullopt;
    }
    return screen.srWindow;
}

void Console::blank(pc::TextArea area, int columns) {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!console_output_ || !::GetConsoleScreenBufferInfo(console_output_, &screen)) {
        return;
    }
    const auto [top, left] = area.top_left;
    const auto [bottom, right] = area.bottom_right;
    // Whole rows of the text screen are whole rows of the console, however wide it is.
    const bool is_whole_rows = left == 0 && right == columns - 1;
    // With 80 columns, an area from 0 to 79 on a console 120 cells wide blanks all 120, while
    // columns 5 to 9 blank just 5.
    const DWORD length = is_whole_rows ? screen.dwSize.X : right - left + 1;
    // Down to the last text row: the console's own rows below it go blank too.
    const int last_row = is_whole_rows && bottom == key_line_row
                             ? std::max<int>(screen.srWindow.Top + bottom, screen.srWindow.Bottom)
                             : screen.srWindow.Top + bottom;
    // Rows count from the top of the visible part, not of the buffer. If rows 100 to 129 are
    // visible and the area is whole rows 0 to 24 of a 25-row screen, rows 100 to 129 are blanked.
    for (int row = screen.srWindow.Top + top; row <= last_row; ++row) {
        const COORD at{static_cast<SHORT>(left), static_cast<SHORT>(row)};
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(console_output_, L' ', length, at, &done);
        ::FillConsoleOutputAttribute(console_output_, screen.wAttributes, length, at, &done);
    }
}

void Console::move_cursor(pc::TextPosition position) {
    if (const auto part = visible_part()) {
        ::SetConsoleCursorPosition(console_output_, {static_cast<SHORT>(position.column),
                                                     static_cast<SHORT>(part->Top + position.row)});
    }
}

void Console::set_cursor_shape(pc::CursorShape shape) {
    if (auto cursor = cursor_of(console_output_)) {
        cursor->bVisible = (shape.start_line & hidden_cursor_bit) == 0;
        ::SetConsoleCursorInfo(console_output_, &*cursor);
    }
}

}  // namespace host
