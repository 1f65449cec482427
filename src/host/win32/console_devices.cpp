/*
 * Opens the console's keyboard and screen by name, remembers the mode and cursor found there, and
 * blanks areas and places the cursor for the machine's text screen. Text rows count from the top
 * of the visible window, so blanking and moving the cursor read the window's position afresh. A
 * missing console shows as null handles and empty optionals, which turn the calls into no-ops.
 */
#include "host/win32/console_devices.hpp"

#include <algorithm>
#include <cstdint>

namespace host::win32 {
namespace {

// Tested in the shape's start line: 0x26 hides the cursor, 0x06 shows it.
constexpr std::uint8_t hidden_cursor_bit = 0x20;
constexpr int key_line_row = pc::text_rows - 1;

// The console's keyboard ("CONIN$") or screen ("CONOUT$"); none without a console.
HANDLE open_console(const wchar_t* name) {
    HANDLE handle =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

std::optional<CONSOLE_CURSOR_INFO> cursor_of(HANDLE console) {
    CONSOLE_CURSOR_INFO cursor{};
    if (!console || !::GetConsoleCursorInfo(console, &cursor)) {
        return std::nullopt;
    }
    return cursor;
}

}  // namespace

// GetConsoleMode fails for files and pipes, so an empty result also tells that a handle is no
// console.
std::optional<DWORD> mode_of(HANDLE console) {
    DWORD mode = 0;
    if (!console || !::GetConsoleMode(console, &mode)) {
        return std::nullopt;
    }
    return mode;
}

// The handles are declared before the mode and cursor, so both are open when these are read.
ConsoleDevices::ConsoleDevices()
    : input_(open_console(L"CONIN$")),
      output_(open_console(L"CONOUT$")),
      input_mode_(mode_of(input_)),
      cursor_(cursor_of(output_)) {}

ConsoleDevices::~ConsoleDevices() {
    give_back();
    for (HANDLE console : {input_, output_}) {
        if (console) {
            ::CloseHandle(console);
        }
    }
}

// May run twice, from exit_process and from the destructor: the saved values are kept, so a second
// call sets the same again.
void ConsoleDevices::give_back() {
    if (input_mode_) {
        ::SetConsoleMode(input_, *input_mode_);
    }
    if (cursor_) {
        ::SetConsoleCursorInfo(output_, &*cursor_);
    }
}

std::optional<SMALL_RECT> ConsoleDevices::visible_part() const {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!output_ || !::GetConsoleScreenBufferInfo(output_, &screen)) {
        return std::nullopt;
    }
    return screen.srWindow;
}

void ConsoleDevices::blank(pc::TextArea area, int columns) {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!output_ || !::GetConsoleScreenBufferInfo(output_, &screen)) {
        return;
    }
    const auto [top, left] = area.top_left;
    const auto [bottom, right] = area.bottom_right;
    // Whole rows of the text screen are whole rows of the console, however wide it is.
    const bool is_whole_rows = left == 0 && right == columns - 1;
    // With 80 columns, 0 to 79 is whole rows and fills all 120 cells of a 120-wide buffer; 10 to
    // 19 fills just 10.
    const DWORD length = is_whole_rows ? screen.dwSize.X : right - left + 1;
    // Down to the last text row: the console's own rows below it go blank too.
    const int last_row = is_whole_rows && bottom == key_line_row
                             ? std::max<int>(screen.srWindow.Top + bottom, screen.srWindow.Bottom)
                             : screen.srWindow.Top + bottom;
    // A window top of 100 puts text rows 2 to 4 on buffer rows 102 to 104.
    for (int row = screen.srWindow.Top + top; row <= last_row; ++row) {
        const COORD at{static_cast<SHORT>(left), static_cast<SHORT>(row)};
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(output_, L' ', length, at, &done);
        ::FillConsoleOutputAttribute(output_, screen.wAttributes, length, at, &done);
    }
}

void ConsoleDevices::move_cursor(pc::TextPosition position) {
    if (const auto part = visible_part()) {
        ::SetConsoleCursorPosition(output_, {static_cast<SHORT>(position.column),
                                             static_cast<SHORT>(part->Top + position.row)});
    }
}

void ConsoleDevices::set_cursor_shape(pc::CursorShape shape) {
    if (auto cursor = cursor_of(output_)) {
        // Only visibility follows the shape; the size just read from the console goes back
        // unchanged.
        cursor->bVisible = (shape.start_line & hidden_cursor_bit) == 0;
        ::SetConsoleCursorInfo(output_, &*cursor);
    }
}

}  // namespace host::win32
