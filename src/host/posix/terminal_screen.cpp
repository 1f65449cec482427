#include "host/posix/terminal_screen.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {
namespace {

constexpr std::uint8_t hidden_cursor_bit = 0x20;
constexpr int key_line_row = pc::text_rows - 1;

std::string cursor_to(int row, int column) {
    std::array<char, 24> sequence{};
    std::snprintf(sequence.data(), sequence.size(), "\x1b[%d;%dH", row + 1, column + 1);
    return sequence.data();
}

}  // namespace

TerminalScreen::TerminalScreen(Terminal& terminal) : terminal_(terminal) {
    terminal_.take_over();
}

void TerminalScreen::blank(pc::TextArea area, int columns) {
    const auto [top, left] = area.top_left;
    const auto [bottom, right] = area.bottom_right;
    // Whole rows of the text screen are whole rows of the terminal, however wide it is.
    const bool is_whole_rows = left == 0 && right == columns - 1;
    const std::string erase =
        is_whole_rows ? "\x1b[2K" : "\x1b[" + std::to_string(right - left + 1) + "X";
    // Blanking leaves the cursor where it is, and blanks in the terminal's default colours
    // whatever colours a picture in text cells left set, which are saved with the cursor.
    std::string sequence =
        "\x1b"
        "7"
        "\x1b[0m";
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

void TerminalScreen::move_cursor(pc::TextPosition position) {
    terminal_.write(cursor_to(position.row, position.column));
}

void TerminalScreen::set_cursor_shape(pc::CursorShape shape) {
    terminal_.write((shape.start_line & hidden_cursor_bit) ? "\x1b[?25l" : "\x1b[?25h");
}

}  // namespace host
