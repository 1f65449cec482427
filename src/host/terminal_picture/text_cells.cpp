#include "host/terminal_picture/text_cells.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "decimal.hpp"
#include "host/picture/colours.hpp"
#include "host/terminal_picture/palette_256.hpp"

namespace host {
namespace {

constexpr int no_colour = -1;  // a colour not known, or not needed
constexpr std::size_t most_dots = 8;

// What a cell shows: its glyph, as the set of the dots in the foreground colour (bit i for the
// i-th dot, row by row), and the two colour numbers.
struct CellLook {
    std::uint8_t pattern;
    std::uint8_t foreground;
    std::uint8_t background;
    friend bool operator==(CellLook, CellLook) = default;
};

// Appends the UTF-8 form of `code_point`.
void append_utf8(std::string& out, char32_t code_point) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code_point < 0x80) {
        out += byte(code_point);
        return;
    }
    const int continuations = code_point < 0x800 ? 1 : code_point < 0x10000 ? 2 : 3;
    constexpr std::array<char32_t, 4> lead = {0, 0xC0, 0xE0, 0xF0};
    out += byte(lead[static_cast<std::size_t>(continuations)] | code_point >> (6 * continuations));
    for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6) {
        out += byte(0x80 | (code_point >> shift & 0x3F));
    }
}

// Half blocks: the upper dot is bit 0, the lower bit 1.
char32_t half_block_glyph(std::uint8_t pattern) {
    constexpr std::array<char32_t, 4> glyphs = {U' ', U'\u2580', U'\u2584', U'\u2588'};
    return glyphs[pattern];
}

// Sextants number their dots row by row as the pattern does; the block of sextants leaves out
// the four patterns that older blocks have: none, the left column, the right column and all.
char32_t sextant_glyph(std::uint8_t pattern) {
    constexpr std::uint8_t left_column = 0b010101;
    constexpr std::uint8_t right_column = 0b101010;
    constexpr std::uint8_t all = 0b111111;
    switch (pattern) {
        case 0:
            return U' ';
        case left_column:
            return U'\u258C';
        case right_column:
            return U'\u2590';
        case all:
            return U'\u2588';
        default:
            return U'\U0001FB00' + pattern - 1 - (pattern > left_column) - (pattern > right_column);
    }
}

// Braille numbers its dots down the left column (dots 1, 2, 3), down the right (4, 5, 6), then
// the bottom row (7, 8); bit n - 1 of the code point's offset from U+2800 is dot n. No dots is a
// space, which every font has.
char32_t braille_glyph(std::uint8_t pattern) {
    if (pattern == 0) {
        return U' ';
    }
    constexpr std::array<std::uint8_t, most_dots> dot_bit = {0, 3, 1, 4, 2, 5, 6, 7};
    char32_t offset = 0;
    for (std::size_t dot = 0; dot < dot_bit.size(); ++dot) {
        if (pattern >> dot & 1) {
            offset |= 1U << dot_bit[dot];
        }
    }
    return U'\u2800' + offset;
}

struct KindInfo {
    CellKind kind;
    Size cell;
    char32_t (*glyph)(std::uint8_t pattern);
};

// Every kind, in the order of `CellKind`.
constexpr std::array<KindInfo, 3> kinds = {{
    {CellKind::half_blocks, {1, 2}, half_block_glyph},
    {CellKind::sextants, {2, 3}, sextant_glyph},
    {CellKind::braille, {2, 4}, braille_glyph},
}};

// Each row stands at its kind's index, and every kind has its row: -Wswitch names a kind added to
// `CellKind` until it is listed here, and then this fails until the kind's row is in its place.
static_assert(
    [] {
        const auto is_kind = [](CellKind kind) {
            switch (kind) {
                case CellKind::half_blocks:
                case CellKind::sextants:
                case CellKind::braille:
                    return true;
            }
            return false;
        };
        for (std::size_t index = 0; index <= 0xFF; ++index) {
            const auto kind = static_cast<CellKind>(index);
            const bool has_row = index < kinds.size() && kinds[index].kind == kind;
            if (has_row != is_kind(kind)) {
                return false;
            }
        }
        return true;
    }(),
    "kinds holds every cell kind, each at its index");

const KindInfo& info_of(CellKind kind) {
    return kinds[static_cast<std::size_t>(kind)];
}

// The colour of `a` and `b` that is nearer to `colour`; `b` when both are as near.
std::uint8_t nearer(std::uint8_t colour, std::uint8_t a, std::uint8_t b) {
    const Rgb rgb = adapter_colours[colour];
    return squared_distance(adapter_colours[a], rgb) < squared_distance(adapter_colours[b], rgb)
               ? a
               : b;
}

// The two colours a cell shows: the one that covers most of it as the background, the next as
// the foreground (the same as the background in a cell of one colour); of two as common, the one
// seen last comes first. `dots` are colour numbers row by row.
struct CellColours {
    std::uint8_t background;
    std::uint8_t foreground;
};

CellColours main_colours(std::span<const std::uint8_t> dots) {
    std::array<std::uint8_t, adapter_colours.size()> counts{};
    std::array<std::uint8_t, adapter_colours.size()> last_place{};
    for (std::size_t place = 0; place < dots.size(); ++place) {
        ++counts[dots[place]];
        last_place[dots[place]] = static_cast<std::uint8_t>(place);
    }
    const auto comes_before = [&](std::uint8_t a, std::uint8_t b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : last_place[a] > last_place[b];
    };
    CellColours main{dots.back(), dots.back()};
    for (const std::uint8_t colour : dots) {
        if (comes_before(colour, main.background)) {
            main = {colour, main.background};
        } else if (colour != main.background &&
                   (main.foreground == main.background || comes_before(colour, main.foreground))) {
            main.foreground = colour;
        }
    }
    return main;
}

int lightness(std::uint8_t colour) {
    const Rgb rgb = adapter_colours[colour];
    return 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue;
}

// The look of a cell of `dots`, each dot in the nearer of its two main colours, the lighter of
// them as the foreground: a font may draw a glyph's dots apart, so the dots must be the lines
// drawn (white on the picture's background), never the ground between them, or a line would
// show solid on one side and dotted on the other. Every kind has each pattern and its inverse,
// so either way round shows the same dots.
CellLook look_of(std::span<const std::uint8_t> dots) {
    const CellColours main = main_colours(dots);
    std::uint8_t pattern = 0;
    for (std::size_t place = 0; place < dots.size(); ++place) {
        if (main.foreground != main.background &&
            nearer(dots[place], main.foreground, main.background) == main.foreground) {
            pattern |= static_cast<std::uint8_t>(1U << place);
        }
    }
    if (lightness(main.background) > lightness(main.foreground)) {
        const auto every_dot = static_cast<std::uint8_t>((1U << dots.size()) - 1);
        return {static_cast<std::uint8_t>(pattern ^ every_dot), main.background, main.foreground};
    }
    return {pattern, main.foreground, main.background};
}

// The dot rows of one row of cells, and the looks of its cells.
class CellRow {
  public:
    CellRow(Size cell, int width)
        : cell_(cell),
          dot_rows_(static_cast<std::size_t>(cell.height),
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width))) {}

    void scale(const Picture& picture, const Layout& layout, int row) {
        for (std::size_t line = 0; line < dot_rows_.size(); ++line) {
            scale_row(picture, layout, row * cell_.height + static_cast<int>(line),
                      dot_rows_[line]);
        }
    }

    CellLook operator[](int column) const {
        std::array<std::uint8_t, most_dots> dots{};
        std::size_t count = 0;
        for (const std::vector<std::uint8_t>& line : dot_rows_) {
            for (int x = column * cell_.width; x < (column + 1) * cell_.width; ++x) {
                dots[count++] = line[static_cast<std::size_t>(x)];
            }
        }
        return look_of(std::span(dots).first(count));
    }

  private:
    Size cell_;
    std::vector<std::vector<std::uint8_t>> dot_rows_;
};

// The colour codes of a layer: its selector of indexed and 24-bit colours, and its plain codes
// with what brightens them on the Linux console and what takes that back.
struct ColourCodes {
    std::string_view selector;
    int first_plain;
    std::string_view bright;
    std::string_view normal;
};
constexpr ColourCodes foreground_codes{"38;", 30, "1;", "22;"};
constexpr ColourCodes background_codes{"48;", 40, "5;", "25;"};
// The plain codes' colours in the order of the PC's colour numbers 0 to 7 (black, blue, green,
// cyan, red, magenta, brown, light grey); 8 to 15 are their bright forms.
constexpr std::array<int, 8> console_colour_order = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::size_t bright_colours = console_colour_order.size();

// Writes cells, moving the cursor only where it is not already and setting only the colours
// that differ from those set, and notes what it wrote.
class CellWriter {
  public:
    CellWriter(const KindInfo& kind, ColourDepth depth, TextColours& colours, std::string& out)
        : kind_(kind), depth_(depth), colours_(colours), out_(out) {}

    void write(int row, int column, CellLook look) {
        if (row != row_ || column != column_) {
            move_to(row, column);
        }
        // A space needs no foreground.
        set_colours(look.pattern == 0 ? no_colour : look.foreground, look.background);
        append_utf8(out_, kind_.glyph(look.pattern));
        // Past the last column the cursor stays on it, and no cell's column is this one.
        column_ = column + 1;
        ++changes_.cells;
    }

    // Erases the whole screen with `colour`, as the background of spaces.
    void erase_with(std::uint8_t colour) {
        set_colours(no_colour, colour);
        out_ += "\x1B[2J";
        changes_.is_erased = true;
    }

    CellChanges changes() const { return changes_; }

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

    void set_colours(int foreground, int background) {
        const bool sets_foreground = foreground != no_colour && foreground != colours_.foreground;
        const bool sets_background = background != colours_.background;
        if (!sets_foreground && !sets_background) {
            return;
        }
        out_ += "\x1B[";
        if (sets_foreground) {
            append_colour(foreground_codes, foreground);
        }
        if (sets_foreground && sets_background) {
            out_ += ';';
        }
        if (sets_background) {
            append_colour(background_codes, background);
        }
        out_ += 'm';
        if (sets_foreground) {
            colours_.foreground = foreground;
        }
        colours_.background = background;
    }

    void append_colour(const ColourCodes& codes, int colour) {
        const auto number = static_cast<std::size_t>(colour);
        if (depth_ == ColourDepth::console_16) {
            out_ += number >= bright_colours ? codes.bright : codes.normal;
            append_decimal(out_, codes.first_plain + console_colour_order[number % bright_colours]);
            return;
        }
        out_ += codes.selector;
        if (depth_ == ColourDepth::palette_256) {
            out_ += "5;";
            append_decimal(out_, palette_256_entries[number]);
            return;
        }
        const Rgb rgb = adapter_colours[number];
        out_ += "2;";
        append_decimal(out_, rgb.red);
        out_ += ';';
        append_decimal(out_, rgb.green);
        out_ += ';';
        append_decimal(out_, rgb.blue);
    }

    const KindInfo& kind_;
    ColourDepth depth_;
    TextColours& colours_;
    std::string& out_;
    // Where the cursor is: not known before the first cell, which others may have moved it from.
    int row_ = -1;
    int column_ = -1;
    CellChanges changes_;
};

}  // namespace

Size cell_size(CellKind kind) {
    return info_of(kind).cell;
}

std::vector<char32_t> glyphs_of(CellKind kind) {
    const KindInfo& info = info_of(kind);
    const int patterns = 1 << (info.cell.width * info.cell.height);
    std::vector<char32_t> glyphs;
    for (int pattern = 0; pattern < patterns; ++pattern) {
        glyphs.push_back(info.glyph(static_cast<std::uint8_t>(pattern)));
    }
    return glyphs;
}

CellChanges append_text_cells(CellKind kind, ColourDepth depth, Erase erase, const Picture* shown,
                              const Picture& next, const Layout& layout, TextColours& colours,
                              std::string& out) {
    const KindInfo& info = info_of(kind);
    const int columns = layout.width() / info.cell.width;
    CellRow next_row(info.cell, layout.width());
    CellRow shown_row(info.cell, layout.width());
    CellWriter writer(info, depth, colours, out);
    // A new colour of pixel value 0, the background, is an erase in that colour, after which only
    // the cells that show more than the background are left to write, not every cell.
    Picture erased;
    if (erase == Erase::in_background_colour && shown && shown->colours[0] != next.colours[0]) {
        const std::uint8_t background = next.colours[0];
        writer.erase_with(background);
        erased.colours.fill(background);
        erased.border = background;
        shown = &erased;
    }
    for (int row = 0; row < layout.height() / info.cell.height; ++row) {
        next_row.scale(next, layout, row);
        if (shown) {
            shown_row.scale(*shown, layout, row);
        }
        for (int column = 0; column < columns; ++column) {
            const CellLook look = next_row[column];
            if (!shown || shown_row[column] != look) {
                writer.write(row, column, look);
            }
        }
    }
    return writer.changes();
}

}  // namespace host
