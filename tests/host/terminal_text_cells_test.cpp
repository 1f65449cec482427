#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/palette_256.hpp"
#include "host/terminal_picture/text_cells.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::CellKind;
using host::ColourDepth;
using host::Erase;
using host::Layout;
using host::Picture;
using host::Rgb;
using terminal_test::expected_dot;
using terminal_test::patterned_picture;

// The dots of a glyph, row by row, left to right, as its Unicode name gives them.
using GlyphDots = std::vector<bool>;

// Half blocks: the upper dot, then the lower.
std::optional<GlyphDots> half_block_dots(char32_t glyph) {
    switch (glyph) {
        case U' ':
            return GlyphDots{false, false};
        case U'\u2580':  // UPPER HALF BLOCK
            return GlyphDots{true, false};
        case U'\u2584':  // LOWER HALF BLOCK
            return GlyphDots{false, true};
        case U'\u2588':  // FULL BLOCK
            return GlyphDots{true, true};
        default:
            return std::nullopt;
    }
}

// Sextants: BLOCK SEXTANT-n names its cells 1 (top left), 2 (top right), 3, 4, 5, 6 (bottom
// right); the block U+1FB00 to U+1FB3B holds them in the order of the binary numbers the cells
// spell, cell 1 the lowest bit, without those the left and right half blocks already show.
std::optional<GlyphDots> sextant_dots(char32_t glyph) {
    switch (glyph) {
        case U' ':
            return GlyphDots(6, false);
        case U'\u258C':  // LEFT HALF BLOCK
            return GlyphDots{true, false, true, false, true, false};
        case U'\u2590':  // RIGHT HALF BLOCK
            return GlyphDots{false, true, false, true, false, true};
        case U'\u2588':  // FULL BLOCK
            return GlyphDots(6, true);
        default:
            break;
    }
    if (glyph < U'\U0001FB00' || glyph > U'\U0001FB3B') {
        return std::nullopt;
    }
    unsigned cells = 0;
    for (char32_t at = U'\U0001FB00'; at <= glyph; ++at) {
        ++cells;
        if (cells == 0b010101 || cells == 0b101010) {
            ++cells;
        }
    }
    GlyphDots dots;
    for (int cell = 0; cell < 6; ++cell) {
        dots.push_back((cells >> cell & 1) != 0);
    }
    return dots;
}

// Braille: dot n is bit n - 1 of the offset from U+2800; dots 1, 2, 3 run down the left column,
// 4, 5, 6 down the right, 7 and 8 are the bottom row.
std::optional<GlyphDots> braille_dots(char32_t glyph) {
    if (glyph == U' ') {
        return GlyphDots(8, false);
    }
    if (glyph < U'\u2800' || glyph > U'\u28FF') {
        return std::nullopt;
    }
    const unsigned bits = glyph - U'\u2800';
    const std::array<int, 8> dot_at = {1, 4, 2, 5, 3, 6, 7, 8};  // row by row
    GlyphDots dots;
    for (const int dot : dot_at) {
        dots.push_back((bits >> (dot - 1) & 1) != 0);
    }
    return dots;
}

struct KindModel {
    CellKind kind;
    const char* name;
    int cell_width;
    int cell_height;
    std::optional<GlyphDots> (*dots_of)(char32_t);
};

constexpr std::array<KindModel, 3> kind_models = {{
    {CellKind::half_blocks, "half blocks", 1, 2, half_block_dots},
    {CellKind::sextants, "sextants", 2, 3, sextant_dots},
    {CellKind::braille, "braille", 2, 4, braille_dots},
}};

// The colours of the 256-colour palette from 16 on, as xterm's documentation gives them.
Rgb palette_colour(int entry) {
    if (entry >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (entry - 232));
        return {grey, grey, grey};
    }
    const auto level = [](int step) {
        return static_cast<std::uint8_t>(step ? 55 + 40 * step : 0);
    };
    const int cube = entry - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The nearest entries of the cube and the grey ramp to the sixteen colours, worked out by hand.
constexpr std::array<int, 16> palette_entries = {16,  19, 34, 37, 124, 127, 130, 248,
                                                 240, 63, 83, 87, 203, 207, 227, 231};

// How a terminal shows colour number `colour` in `depth`.
Rgb shown_colour(int colour, ColourDepth depth) {
    const auto number = static_cast<std::size_t>(colour);
    return depth == ColourDepth::direct ? host::adapter_colours[number]
                                        : palette_colour(palette_entries[number]);
}

// Reads one UTF-8 character off the front of `bytes`.
char32_t take_character(std::string_view& bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        code_point = code_point << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    bytes.remove_prefix(length);
    return code_point;
}

// A terminal screen as far as text cells use it: cursor positioning, SGR 0, 24-bit and
// 256-colour colours, and the glyphs of one kind of cell. Anything else, a colour from the first
// 16 entries of the palette (the user's theme), and writing past the end of a line, fail.
class ModelTerminal {
  public:
    ModelTerminal(const KindModel& kind, const Layout& layout)
        : kind_(kind),
          columns_(layout.width() / kind.cell_width),
          rows_(layout.height() / kind.cell_height),
          cells_(static_cast<std::size_t>(columns_ * rows_)) {}

    void apply(std::string_view bytes) {
        while (!bytes.empty()) {
            if (bytes.starts_with("\x1B[")) {
                const std::size_t end = bytes.find_first_of("HJm");
                control_sequence(bytes.substr(2, end - 2), bytes[end]);
                bytes.remove_prefix(end + 1);
                continue;
            }
            const char32_t glyph = take_character(bytes);
            const std::optional<GlyphDots> dots = kind_.dots_of(glyph);
            if (!dots) {
                ADD_FAILURE() << "unexpected character U+" << std::hex << unsigned(glyph);
                return;
            }
            write(*dots);
        }
    }

    // The colours of all dots, row by row; none where no cell was written.
    std::vector<std::optional<Rgb>> dots() const {
        const int width = columns_ * kind_.cell_width;
        std::vector<std::optional<Rgb>> dots(
            static_cast<std::size_t>(width * rows_ * kind_.cell_height));
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const Cell& cell = cells_[static_cast<std::size_t>(row * columns_ + column)];
                for (int y = 0; y < kind_.cell_height; ++y) {
                    for (int x = 0; x < kind_.cell_width; ++x) {
                        const auto place = static_cast<std::size_t>(y * kind_.cell_width + x);
                        const bool is_foreground = !cell.dots.empty() && cell.dots[place];
                        const int dot_x = column * kind_.cell_width + x;
                        const int dot_y = row * kind_.cell_height + y;
                        dots[static_cast<std::size_t>(dot_y * width + dot_x)] =
                            is_foreground ? cell.foreground : cell.background;
                    }
                }
            }
        }
        return dots;
    }

    // Whether the colours set are `colours`, in `depth`.
    bool has_set(const host::TextColours& colours, ColourDepth depth) const {
        const auto colour_of = [depth](int colour) {
            return colour < 0 ? std::nullopt : std::optional(shown_colour(colour, depth));
        };
        return foreground_ == colour_of(colours.foreground) &&
               background_ == colour_of(colours.background);
    }

    // The colour of the glyph's dots in each cell written with two colours.
    std::vector<std::optional<Rgb>> dot_colours_of_two_colour_cells() const {
        std::vector<std::optional<Rgb>> found;
        for (const Cell& cell : cells_) {
            if (std::ranges::find(cell.dots, true) != cell.dots.end() &&
                std::ranges::find(cell.dots, false) != cell.dots.end()) {
                found.push_back(cell.foreground);
            }
        }
        return found;
    }

  private:
    struct Cell {
        GlyphDots dots;
        std::optional<Rgb> foreground;
        std::optional<Rgb> background;
    };

    static std::vector<int> parameters_of(std::string_view text) {
        std::vector<int> parameters{0};
        for (const char c : text) {
            if (c == ';') {
                parameters.push_back(0);
            } else {
                parameters.back() = parameters.back() * 10 + (c - '0');
            }
        }
        return parameters;
    }

    void control_sequence(std::string_view text, char final) {
        const std::vector<int> parameters = parameters_of(text);
        if (final == 'H') {
            ASSERT_EQ(parameters.size(), 2u);
            row_ = parameters[0] - 1;
            column_ = parameters[1] - 1;
            ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
            return;
        }
        if (final == 'J') {
            // The whole screen erased, with the background colour set, as terminals erase.
            ASSERT_EQ(parameters, std::vector<int>{2}) << text;
            ASSERT_TRUE(background_) << "erased without a colour";
            std::ranges::fill(cells_, Cell{{}, std::nullopt, background_});
            return;
        }
        for (std::size_t i = 0; i < parameters.size();) {
            if (parameters[i] == 0) {
                foreground_ = background_ = std::nullopt;
                ++i;
                continue;
            }
            ASSERT_TRUE(parameters[i] == 38 || parameters[i] == 48) << text;
            std::optional<Rgb>& colour = parameters[i] == 38 ? foreground_ : background_;
            ASSERT_GE(parameters.size(), i + 3) << text;
            if (parameters[i + 1] == 5) {
                ASSERT_TRUE(parameters[i + 2] >= 16 && parameters[i + 2] <= 255) << text;
                colour = palette_colour(parameters[i + 2]);
                i += 3;
                continue;
            }
            ASSERT_EQ(parameters[i + 1], 2) << text;
            ASSERT_GE(parameters.size(), i + 5) << text;
            colour = Rgb{static_cast<std::uint8_t>(parameters[i + 2]),
                         static_cast<std::uint8_t>(parameters[i + 3]),
                         static_cast<std::uint8_t>(parameters[i + 4])};
            i += 5;
        }
    }

    void write(const GlyphDots& dots) {
        ASSERT_TRUE(row_ >= 0 && column_ >= 0 && column_ < columns_) << "no place to write";
        const bool needs_foreground = std::ranges::find(dots, true) != dots.end();
        const bool needs_background = std::ranges::find(dots, false) != dots.end();
        ASSERT_TRUE((background_ || !needs_background) && (foreground_ || !needs_foreground))
            << "colour not set";
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {dots, foreground_,
                                                                       background_};
        ++column_;
    }

    const KindModel& kind_;
    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int row_ = -1;
    int column_ = -1;
    std::optional<Rgb> foreground_;
    std::optional<Rgb> background_;
};

// The colours of all dots, row by row, as the terminal should show them: exactly, for pictures
// with at most two colours in each cell.
std::vector<std::optional<Rgb>> expected_dots(const Picture& picture, const Layout& layout,
                                              ColourDepth depth = ColourDepth::direct) {
    std::vector<std::optional<Rgb>> dots;
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            dots.push_back(shown_colour(expected_dot(picture, layout, x, y), depth));
        }
    }
    return dots;
}

// The cells that draw `picture` whole, on a terminal whose colours are not known; the colours they
// leave set go to `colours_left`, where given.
std::string full_redraw(CellKind kind, const Picture& picture, const Layout& layout,
                        ColourDepth depth = ColourDepth::direct,
                        host::TextColours* colours_left = nullptr) {
    std::string bytes;
    host::TextColours colours;
    host::append_text_cells(kind, depth, Erase::in_default_colour, nullptr, picture, layout,
                            colours, bytes);
    if (colours_left) {
        *colours_left = colours;
    }
    return bytes;
}

// The cells that turn `shown` into `next`, from `colours`, those the cells before left set, and
// leaving them as they leave the terminal.
std::string changes(CellKind kind, Erase erase, const Picture* shown, const Picture& next,
                    const Layout& layout, host::TextColours& colours) {
    std::string bytes;
    host::append_text_cells(kind, ColourDepth::direct, erase, shown, next, layout, colours, bytes);
    return bytes;
}

// Layouts of each kind: one whose picture starts at a cell's corner, one whose picture starts
// inside a cell, and one of pixels two dots wide and tall; for half blocks the layouts of a
// terminal of 330x110 cells and of one that starts the picture in the lower half of a cell.
struct KindLayouts {
    Layout aligned;
    Layout inside_cells;
    Layout doubled;
};
constexpr std::array<KindLayouts, 3> kind_layouts = {{
    {{1, 1, 5, 10, 5, 10}, {1, 1, 2, 1, 1, 1}, {2, 2, 3, 5, 3, 7}},
    {{1, 1, 2, 3, 2, 4}, {1, 1, 3, 5, 3, 5}, {2, 2, 4, 2, 2, 3}},
    {{1, 1, 2, 4, 2, 4}, {1, 1, 1, 3, 3, 5}, {2, 2, 2, 4, 4, 4}},
}};

// A picture whose pixel values 1 to 3 all show one colour, so that no cell holds more than two.
Picture two_colour_picture(std::uint8_t background, std::uint8_t foreground) {
    return patterned_picture({background, foreground, foreground, foreground}, background);
}

// Whether a colour sequence in `bytes` holds `parameters`, whole.
bool has_parameters(const std::string& bytes, const std::string& parameters) {
    for (const char before : {'[', ';'}) {
        for (const char after : {'m', ';'}) {
            if (bytes.find(before + parameters + after) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

TEST(TextCells, UseThePlainColourCodesAtTheLinuxConsole) {
    // Each colour number as the background of white dots, and as dots on black (the lighter
    // colour is the glyph's): the plain code of its colour, brightened by bold as a foreground
    // and by blink as a background.
    struct Row {
        std::uint8_t colour;
        const char* as_background;
        const char* as_foreground;
    };
    const Row rows[] = {
        {0, "25;40", nullptr}, {1, "25;44", "22;34"}, {2, "25;42", "22;32"}, {3, "25;46", "22;36"},
        {4, "25;41", "22;31"}, {5, "25;45", "22;35"}, {6, "25;43", "22;33"}, {7, "25;47", "22;37"},
        {8, "5;40", "1;30"},   {9, "5;44", "1;34"},   {10, "5;42", "1;32"},  {11, "5;46", "1;36"},
        {12, "5;41", "1;31"},  {13, "5;45", "1;35"},  {14, "5;43", "1;33"},
    };
    const Layout layout = kind_layouts[0].aligned;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.colour));
        const std::string on_colour =
            full_redraw(CellKind::half_blocks, two_colour_picture(row.colour, 15), layout,
                        ColourDepth::console_16);
        EXPECT_TRUE(has_parameters(on_colour, row.as_background));
        EXPECT_TRUE(has_parameters(on_colour, "1;37"));
        EXPECT_EQ(on_colour.find("8;5;"), std::string::npos);
        EXPECT_EQ(on_colour.find("8;2;"), std::string::npos);
        if (row.as_foreground) {
            const std::string as_dots =
                full_redraw(CellKind::half_blocks, two_colour_picture(0, row.colour), layout,
                            ColourDepth::console_16);
            EXPECT_TRUE(has_parameters(as_dots, row.as_foreground));
            EXPECT_TRUE(has_parameters(as_dots, "25;40"));
        }
    }
}

TEST(TextCells, NameEveryGlyphTheyDrawWith) {
    EXPECT_EQ(host::glyphs_of(CellKind::half_blocks),
              (std::vector<char32_t>{U' ', U'\u2580', U'\u2584', U'\u2588'}));
    const std::vector<char32_t> braille = host::glyphs_of(CellKind::braille);
    EXPECT_EQ(std::set<char32_t>(braille.begin(), braille.end()).size(), 256U);
    EXPECT_EQ(host::glyphs_of(CellKind::sextants).size(), 64U);
}

TEST(TextCells, TakeTheNearestEntriesOfThePalettesCubeAndGreyRamp) {
    for (std::size_t colour = 0; colour < palette_entries.size(); ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(host::palette_256_entries[colour], palette_entries[colour]);
    }
}

TEST(TextCells, DrawEveryDotOfTheScaledPictureInItsBorder) {
    for (std::size_t k = 0; k < kind_models.size(); ++k) {
        const KindModel& kind = kind_models[k];
        const KindLayouts& layouts = kind_layouts[k];
        struct Case {
            const char* name;
            Picture picture;
            Layout layout;
            ColourDepth depth;
        };
        const Case cases[] = {
            {"picture at a cell's corner", two_colour_picture(9, 15), layouts.aligned,
             ColourDepth::direct},
            {"picture inside cells", two_colour_picture(1, 14), layouts.inside_cells,
             ColourDepth::direct},
            {"pixels of two by two dots", two_colour_picture(4, 0), layouts.doubled,
             ColourDepth::direct},
            {"in the 256-colour palette", two_colour_picture(6, 11), layouts.inside_cells,
             ColourDepth::palette_256},
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << row.name);
            ModelTerminal terminal(kind, row.layout);
            host::TextColours colours;
            terminal.apply(full_redraw(kind.kind, row.picture, row.layout, row.depth, &colours));
            EXPECT_EQ(terminal.dots(), expected_dots(row.picture, row.layout, row.depth));
            EXPECT_TRUE(terminal.has_set(colours, row.depth));
        }
    }
}

// A font draws a glyph's dots apart: the lines drawn, lighter than the ground, must be the dots,
// whichever of the two covers more of a cell.
TEST(TextCells, DrawTheLighterColourOfACellAsTheGlyphsDots) {
    struct Case {
        const char* name;
        std::uint8_t ground;
        std::uint8_t lines;
    };
    const Case cases[] = {{"white on red", 4, 15},
                          {"white on black", 0, 15},
                          {"yellow on blue", 1, 14},
                          {"light grey on dark grey", 8, 7}};
    for (std::size_t k = 0; k < kind_models.size(); ++k) {
        const KindModel& kind = kind_models[k];
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << row.name);
            const Picture picture = two_colour_picture(row.ground, row.lines);
            const Layout layout = kind_layouts[k].inside_cells;
            ModelTerminal terminal(kind, layout);
            terminal.apply(full_redraw(kind.kind, picture, layout));
            const std::vector<std::optional<Rgb>> dot_colours =
                terminal.dot_colours_of_two_colour_cells();
            ASSERT_FALSE(dot_colours.empty());
            EXPECT_EQ(std::ranges::count(dot_colours, host::adapter_colours[row.lines]),
                      static_cast<std::ptrdiff_t>(dot_colours.size()));
        }
    }
}

// Half blocks hold two dots, so any picture shows exactly.
TEST(TextCells, DrawPicturesOfFourColoursExactlyInHalfBlocks) {
    const KindModel& half_blocks = kind_models[0];
    for (const Layout& layout : {kind_layouts[0].aligned, kind_layouts[0].inside_cells}) {
        const Picture picture = patterned_picture({1, 14, 4, 15}, 1);
        ModelTerminal terminal(half_blocks, layout);
        terminal.apply(full_redraw(CellKind::half_blocks, picture, layout));
        EXPECT_EQ(terminal.dots(), expected_dots(picture, layout));
    }
}

TEST(TextCells, ShowACellOfMoreColoursInTheTwoThatCoverMostOfIt) {
    // A cell's dots row by row as colour numbers, and the colours they show.
    struct Case {
        const char* name;
        CellKind kind;
        std::vector<std::uint8_t> dots;
        std::vector<std::uint8_t> shown;
    };
    const Case cases[] = {
        {"sextants: light grey nearer white than black",
         CellKind::sextants,
         {15, 15, 0, 15, 0, 7},
         {15, 15, 0, 15, 0, 15}},
        {"sextants: dark grey nearer black than white",
         CellKind::sextants,
         {15, 8, 0, 15, 0, 15},
         {15, 0, 0, 15, 0, 15}},
        {"sextants: three colours twice each, the last two seen win",
         CellKind::sextants,
         {4, 1, 2, 4, 1, 2},
         {2, 1, 2, 2, 1, 2}},
        {"braille: four colours, of the two next most common the later",
         CellKind::braille,
         {4, 4, 4, 1, 1, 12, 9, 9},
         {4, 4, 4, 9, 9, 4, 9, 9}},
        {"braille: one colour",
         CellKind::braille,
         {13, 13, 13, 13, 13, 13, 13, 13},
         {13, 13, 13, 13, 13, 13, 13, 13}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const KindModel& kind = kind_models[static_cast<std::size_t>(row.kind)];
        // The picture's top left cell is the terminal's second cell of its second row.
        const Layout layout = kind_layouts[static_cast<std::size_t>(row.kind)].aligned;
        Picture picture;
        picture.border = 0;
        picture.colours = {0, 0, 0, 0};
        for (int y = 0; y < kind.cell_height; ++y) {
            for (int x = 0; x < kind.cell_width; ++x) {
                const std::uint8_t colour =
                    row.dots[static_cast<std::size_t>(y * kind.cell_width + x)];
                // Each colour gets a pixel value of its own: at most four in a cell.
                auto* slot = std::ranges::find(picture.colours, colour);
                if (slot == picture.colours.end()) {
                    slot = std::ranges::find(picture.colours.begin() + 1, picture.colours.end(),
                                             std::uint8_t{0});
                    *slot = colour;
                }
                picture.pixels[static_cast<std::size_t>(y * pc::surface_width + x)] =
                    static_cast<std::uint8_t>(slot - picture.colours.begin());
            }
        }
        ModelTerminal terminal(kind, layout);
        terminal.apply(full_redraw(row.kind, picture, layout));
        const std::vector<std::optional<Rgb>> dots = terminal.dots();
        for (int y = 0; y < kind.cell_height; ++y) {
            for (int x = 0; x < kind.cell_width; ++x) {
                const auto at =
                    static_cast<std::size_t>((layout.top + y) * layout.width() + layout.left + x);
                EXPECT_EQ(dots[at], host::adapter_colours[row.shown[static_cast<std::size_t>(
                                        y * kind.cell_width + x)]])
                    << "dot " << x << "," << y;
            }
        }
    }
}

TEST(TextCells, SetColoursOnlyWhereTheyChange) {
    Picture stripes;
    stripes.colours = {1, 14, 1, 14};
    stripes.border = 4;
    for (std::size_t i = 0; i < stripes.pixels.size(); ++i) {
        stripes.pixels[i] = static_cast<std::uint8_t>(i / pc::surface_width % 2);
    }
    const Layout layout = *host::fit_picture({330, 220});
    const std::string bytes = full_redraw(CellKind::half_blocks, stripes, layout);
    int colour_settings = 0;
    for (std::size_t at = bytes.find('m'); at != std::string::npos; at = bytes.find('m', at + 1)) {
        ++colour_settings;
    }
    // Each row of cells: the border, the stripes, the border again.
    EXPECT_LE(colour_settings, 3 * layout.height() / 2 + 1);
}

// A pen that moves right leaves a dot a key: each cell after the first, in the colours the one
// before left set, takes the cursor there and its glyph alone.
TEST(TextCells, TakeTheColoursThatTheCellsBeforeLeft) {
    const Layout layout = *host::fit_picture({330, 220});
    Picture picture;
    picture.colours = {0, 15, 15, 15};
    ModelTerminal terminal(kind_models[0], layout);
    host::TextColours colours;
    terminal.apply(changes(CellKind::half_blocks, Erase::in_default_colour, nullptr, picture,
                           layout, colours));
    for (int x = 100; x < 110; ++x) {
        SCOPED_TRACE(x);
        Picture next = picture;
        next.pixels[static_cast<std::size_t>(100 * pc::surface_width + x)] = 1;
        const std::string bytes = changes(CellKind::half_blocks, Erase::in_default_colour, &picture,
                                          next, layout, colours);
        // Dot row 110 of the picture 10 dots down, the upper dot of row 56 of the cells; the
        // picture starts 5 dots right.
        if (x > 100) {
            EXPECT_EQ(bytes, "\x1B[56;" + std::to_string(x + 6) + "H\u2580");
        }
        terminal.apply(bytes);
        picture = next;
    }
    EXPECT_EQ(terminal.dots(), expected_dots(picture, layout));
}

TEST(TextCells, ChangesBringTheTerminalToWhatAFullRedrawShows) {
    struct Edit {
        const char* name;
        std::function<void(Picture&)> apply;
        std::size_t most_bytes;  // beyond the bytes of a full redraw
        // Whether the most bytes hold only where the terminal erases in the background colour.
        bool needs_erase_in_colour = false;
    };
    constexpr std::size_t as_many_as_a_full_redraw = std::numeric_limits<std::size_t>::max();
    const Edit edits[] = {
        {"nothing", [](Picture&) {}, 0},
        {"one pixel", [](Picture& p) { p.pixels[1000] ^= 1; }, 60},
        {"the top left and the bottom right pixel",
         [](Picture& p) {
             p.pixels.front() ^= 2;
             p.pixels.back() ^= 3;
         },
         120},
        {"a row of pixels",
         [](Picture& p) {
             for (int x = 0; x < pc::surface_width; ++x) {
                 p.pixels[static_cast<std::size_t>(99 * pc::surface_width + x)] = 2;
             }
         },
         10000},
        {"the colour of a pixel value", [](Picture& p) { p.colours[2] = 13; },
         as_many_as_a_full_redraw},
        // Along the border's edges the lighter colour is in front, so colours change from cell
        // to cell there.
        {"the border's colour", [](Picture& p) { p.border = 11; }, 12000},
        {"a colour key: the border and the background's colour, over few dots",
         [](Picture& p) {
             p.pixels.fill(0);
             p.pixels[20100] = p.pixels[20101] = p.pixels[20421] = 3;
             p.colours[0] = p.border = 4;
         },
         as_many_as_a_full_redraw},
        {"another colour key: an erase and the cells with dots",
         [](Picture& p) { p.colours[0] = p.border = 2; }, 200, true},
    };
    const struct {
        const char* name;
        Erase erase;
    } erases[] = {{"erasing in the default colour", Erase::in_default_colour},
                  {"erasing in the background colour", Erase::in_background_colour}};
    for (std::size_t k = 0; k < kind_models.size() * std::size(erases); ++k) {
        const KindModel& kind = kind_models[k % kind_models.size()];
        const Layout layout = kind_layouts[k % kind_models.size()].inside_cells;
        const Erase erase = erases[k / kind_models.size()].erase;
        SCOPED_TRACE(kind.name);
        SCOPED_TRACE(erases[k / kind_models.size()].name);
        Picture picture = patterned_picture({1, 14, 4, 15}, 1);
        ModelTerminal terminal(kind, layout);
        host::TextColours colours;
        terminal.apply(changes(kind.kind, erase, nullptr, picture, layout, colours));
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            Picture next = picture;
            edit.apply(next);
            const std::string bytes = changes(kind.kind, erase, &picture, next, layout, colours);
            const bool holds = !edit.needs_erase_in_colour || erase == Erase::in_background_colour;
            EXPECT_LE(bytes.size(), std::min(holds ? edit.most_bytes : as_many_as_a_full_redraw,
                                             full_redraw(kind.kind, next, layout).size()));
            terminal.apply(bytes);
            ModelTerminal redrawn(kind, layout);
            redrawn.apply(full_redraw(kind.kind, next, layout));
            EXPECT_EQ(terminal.dots(), redrawn.dots());
            picture = next;
        }

        std::mt19937 random(2026);
        for (int step = 0; step < 300; ++step) {
            Picture next = picture;
            for (int pixel = 0; pixel < 1 + step % 4; ++pixel) {
                next.pixels[random() % next.pixels.size()] =
                    static_cast<std::uint8_t>(random() % 4);
            }
            terminal.apply(changes(kind.kind, erase, &picture, next, layout, colours));
            picture = next;
        }
        ModelTerminal redrawn(kind, layout);
        redrawn.apply(full_redraw(kind.kind, picture, layout));
        EXPECT_EQ(terminal.dots(), redrawn.dots());
        if (kind.kind == CellKind::half_blocks) {
            EXPECT_EQ(terminal.dots(), expected_dots(picture, layout));
        }
    }
}

}  // namespace
