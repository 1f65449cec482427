#include "host/terminal/half_blocks.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/terminal/decimal.hpp"

namespace host {
namespace {

constexpr std::string_view upper_half_block = "\xE2\x96\x80";
constexpr int no_colour = -1;  // a colour not known yet, or not needed

// The colour numbers of a cell's two dots.
struct Cell {
    std::uint8_t top;
    std::uint8_t bottom;
    friend bool operator==(Cell, Cell) = default;
};

// The two dot rows of one row of cells.
class CellRow {
  public:
    explicit CellRow(int width) : top_(static_cast<std::size_t>(width)), bottom_(top_.size()) {}

    void scale(const Picture& picture, const Layout& layout, int row) {
        scale_row(picture, layout, 2 * row, top_);
        scale_row(picture, layout, 2 * row + 1, bottom_);
    }
    Cell operator[](std::size_t column) const { return {top_[column], bottom_[column]}; }

  private:
    std::vector<std::uint8_t> top_;
    std::vector<std::uint8_t> bottom_;
};

// Writes cells, moving the cursor only where it is not already and setting only the colours
// that differ from those the cell before left.
class CellWriter {
  public:
    explicit CellWriter(std::string& out) : out_(out) {}

    void write(int row, int column, Cell cell) {
        if (row != row_ || column != column_) {
            move_to(row, column);
        }
        if (cell.top == cell.bottom) {
            set_colours(no_colour, cell.bottom);
            out_ += ' ';
        } else {
            set_colours(cell.top, cell.bottom);
            out_ += upper_half_block;
        }
        column_ = column + 1;
    }

    // Resets the colours, if any cell was written.
    void finish() {
        if (row_ >= 0) {
            out_ += "\x1B[0m";
        }
    }

  private:
    void move_to(int row, int column) {
        out_ += "\x1B[";
        append_decimal(out_, row + 1);
        out_ += ';';
        append_decimal(out_, column + 1);
        out_ += 'H';
        row_ = row;
        column_ = column;
    }

    // Sets the colours a cell needs; a space needs no foreground.
    void set_colours(int foreground, int background) {
        const bool sets_foreground = foreground != no_colour && foreground != foreground_;
        const bool sets_background = background != background_;
        if (!sets_foreground && !sets_background) {
            return;
        }
        out_ += "\x1B[";
        if (sets_foreground) {
            append_colour("38;2;", foreground);
        }
        if (sets_foreground && sets_background) {
            out_ += ';';
        }
        if (sets_background) {
            append_colour("48;2;", background);
        }
        out_ += 'm';
        if (sets_foreground) {
            foreground_ = foreground;
        }
        background_ = background;
    }

    void append_colour(std::string_view selector, int colour) {
        const Rgb rgb = colours[static_cast<std::size_t>(colour)];
        out_ += selector;
        append_decimal(out_, rgb.red);
        out_ += ';';
        append_decimal(out_, rgb.green);
        out_ += ';';
        append_decimal(out_, rgb.blue);
    }

    std::string& out_;
    // Where the cursor is and the colours set; none known before the first cell.
    int row_ = -1;
    int column_ = -1;
    int foreground_ = no_colour;
    int background_ = no_colour;
};

// Writes the cells of `next`, or with `shown` only those that differ from it.
void append_cells(const Picture* shown, const Picture& next, const Layout& layout,
                  std::string& out) {
    const int width = layout.width();
    CellRow next_row(width);
    CellRow shown_row(width);
    CellWriter writer(out);
    for (int row = 0; row < layout.height() / 2; ++row) {
        next_row.scale(next, layout, row);
        if (shown) {
            shown_row.scale(*shown, layout, row);
        }
        for (int column = 0; column < width; ++column) {
            const auto at = static_cast<std::size_t>(column);
            if (!shown || shown_row[at] != next_row[at]) {
                writer.write(row, column, next_row[at]);
            }
        }
    }
    writer.finish();
}

}  // namespace

void append_half_blocks(const Picture& picture, const Layout& layout, std::string& out) {
    append_cells(nullptr, picture, layout, out);
}

void append_half_block_changes(const Picture& shown, const Picture& next, const Layout& layout,
                               std::string& out) {
    append_cells(&shown, next, layout, out);
}

}  // namespace host
