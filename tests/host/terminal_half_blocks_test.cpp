/*
 * Checks the half block encoder by what a terminal would show, not by its exact bytes.
 * ModelTerminal carries out the bytes and keeps the colours of each cell; halves() then gives them
 * in the same order as expected_halves(), which works them out from the picture and the layout.
 * Full redraws are tested on a fresh terminal. Changes run one after another on the same terminal,
 * which must first have had a full redraw, so a cell wrongly left out stays wrong and shows up
 * later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/terminal/half_blocks.hpp"
#include "host/terminal/layout.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::Layout;
using host::Picture;
using host::Rgb;
using terminal_test::expected_dot;
using terminal_test::patterned_picture;

constexpr std::string_view upper_half_block = "\xE2\x96\x80";

// A terminal screen as far as half blocks use it: cursor positioning, SGR 0 and 24-bit colours,
// spaces and upper half blocks. Anything else, and writing past the end of a line, fails.
class ModelTerminal {
  public:
    ModelTerminal(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    // Takes one control sequence or one character off the front at a time. Cursor and colours
    // outlast the call, so the output of several encoder calls can be applied in turn.
    void apply(std::string_view bytes) {
        while (!bytes.empty()) {
            if (bytes.starts_with("\x1B[")) {
                // The sequence ends at its final letter: for "\x1B[3;5H" that is at index 5, and
                // the parameters are the 3 characters from index 2, "3;5".
                const std::size_t end = bytes.find_first_of("Hm");
                control_sequence(bytes.substr(2, end - 2), bytes[end]);
                bytes.remove_prefix(end + 1);
            } else if (bytes.starts_with(' ')) {
                write(false);
                bytes.remove_prefix(1);
            } else if (bytes.starts_with(upper_half_block)) {
                write(true);
                bytes.remove_prefix(upper_half_block.size());
            } else {
                ADD_FAILURE() << "unexpected bytes: " << bytes.substr(0, 20);
                return;
            }
        }
    }

    // The colours of the upper and the lower half of each cell, row by row; none where no cell
    // was written.
    std::vector<std::optional<Rgb>> halves() const {
        std::vector<std::optional<Rgb>> halves;
        for (const Cell& cell : cells_) {
            // A space shows only its background, so both halves have that colour. In an upper half
            // block the foreground paints the upper half.
            halves.push_back(cell.is_upper_half_block ? cell.foreground : cell.background);
            halves.push_back(cell.background);
        }
        return halves;
    }

  private:
    struct Cell {
        bool is_upper_half_block = false;
        std::optional<Rgb> foreground;
        std::optional<Rgb> background;
    };

    static std::vector<int> parameters_of(std::string_view text) {
        // Starting with one 0 makes an empty text a single parameter 0, so "\x1B[m" resets like
        // "\x1B[0m". "1;46" gives 1 and 46.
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

    // The ASSERT macros need a function that returns void and leave only this one: after a failure
    // apply() goes on with the next bytes.
    void control_sequence(std::string_view text, char final) {
        const std::vector<int> parameters = parameters_of(text);
        if (final == 'H') {
            // Both row and column must be given: the short form "\x1B[H" yields one parameter and
            // fails here.
            ASSERT_EQ(parameters.size(), 2u);
            row_ = parameters[0] - 1;
            column_ = parameters[1] - 1;
            ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
            return;
        }
        // One sequence may hold several settings. A reset takes one parameter and a colour five,
        // so in "0;48;2;0;0;170" the reset is at index 0 and the background colour at 1 to 5.
        for (std::size_t i = 0; i < parameters.size();) {
            if (parameters[i] == 0) {
                // None, not some default colour: whatever is written after a reset must set its
                // colours again, or write() fails.
                foreground_ = background_ = std::nullopt;
                ++i;
            } else {
                ASSERT_TRUE(parameters[i] == 38 || parameters[i] == 48) << text;
                ASSERT_GE(parameters.size(), i + 5) << text;
                ASSERT_EQ(parameters[i + 1], 2) << text;
                const Rgb rgb{static_cast<std::uint8_t>(parameters[i + 2]),
                              static_cast<std::uint8_t>(parameters[i + 3]),
                              static_cast<std::uint8_t>(parameters[i + 4])};
                (parameters[i] == 38 ? foreground_ : background_) = rgb;
                i += 5;
            }
        }
    }

    // The cursor may come to rest just past the last column. Only another write there fails, as
    // the model does not wrap lines.
    void write(bool is_upper_half_block) {
        ASSERT_TRUE(row_ >= 0 && column_ >= 0 && column_ < columns_) << "no place to write";
        // A space needs just a background, an upper half block needs both colours.
        ASSERT_TRUE(background_ && (foreground_ || !is_upper_half_block)) << "colour not set";
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {
            is_upper_half_block, is_upper_half_block ? foreground_ : std::nullopt, background_};
        ++column_;
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    // Outside the screen until the first cursor position, so bytes that write before they place
    // the cursor fail.
    int row_ = -1;
    int column_ = -1;
    std::optional<Rgb> foreground_;
    std::optional<Rgb> background_;
};

// A cell holds two rows of dots, so a layout needs an even height: 202 dots make 101 rows of
// cells.
ModelTerminal terminal_for(const Layout& layout) {
    return ModelTerminal(layout.width(), layout.height() / 2);
}

// The colours of all dots, row by row, as the terminal should show them.
std::vector<std::optional<Rgb>> expected_halves(const Picture& picture, const Layout& layout) {
    std::vector<std::optional<Rgb>> halves;
    for (int row = 0; row < layout.height() / 2; ++row) {
        for (int x = 0; x < layout.width(); ++x) {
            // Upper half first, then lower, cell by cell, to match ModelTerminal::halves(). The
            // dot's value is an index into the table of colours.
            halves.push_back(host::colours[expected_dot(picture, layout, x, 2 * row)]);
            halves.push_back(host::colours[expected_dot(picture, layout, x, 2 * row + 1)]);
        }
    }
    return halves;
}

std::string full_redraw(const Picture& picture, const Layout& layout) {
    std::string bytes;
    host::append_half_blocks(picture, layout, bytes);
    return bytes;
}

std::string changes(const Picture& shown, const Picture& next, const Layout& layout) {
    std::string bytes;
    host::append_half_block_changes(shown, next, layout, bytes);
    return bytes;
}

// The picture starts in the lower half of a cell row.
constexpr Layout odd_layout{1, 1, 2, 1, 1, 1};

TEST(HalfBlocks, DrawTheScaledPictureInItsBorder) {
    struct Case {
        const char* name;
        Picture picture;
        Layout layout;
    };
    const Case cases[] = {
        {"picture starting in the upper half of a cell", patterned_picture({0, 3, 5, 7}, 9),
         *host::fit_picture({330, 220})},
        {"picture starting in the lower half of a cell", patterned_picture({1, 14, 4, 15}, 1),
         odd_layout},
        {"square pixels of two dots", patterned_picture({6, 2, 6, 12}, 8),
         Layout{2, 2, 3, 5, 3, 7}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ModelTerminal terminal = terminal_for(row.layout);
        const std::string bytes = full_redraw(row.picture, row.layout);
        terminal.apply(bytes);
        EXPECT_EQ(terminal.halves(), expected_halves(row.picture, row.layout));
        // The reset at the end keeps the picture's colours out of whatever the terminal prints
        // next.
        EXPECT_TRUE(bytes.ends_with("\x1B[0m"));
    }
}

TEST(HalfBlocks, SetColoursOnlyWhereTheyChange) {
    Picture stripes;
    stripes.colours = {1, 14, 1, 14};
    stripes.border = 4;
    for (std::size_t i = 0; i < stripes.pixels.size(); ++i) {
        // The value is the parity of the pixel's row: pixel 321 is in row 1 and gets 1. The lines
        // are of one colour from side to side, so neighbouring cells inside the picture need no
        // new setting.
        stripes.pixels[i] = static_cast<std::uint8_t>(i / pc::surface_width % 2);
    }
    const Layout layout = *host::fit_picture({330, 220});
    const std::string bytes = full_redraw(stripes, layout);
    // Colour settings are counted by their final 'm', which neither cursor positions nor the cells
    // contain. The limit is three for each row of cells and one more for the reset at the end.
    int colour_settings = 0;
    for (std::size_t at = bytes.find('m'); at != std::string::npos; at = bytes.find('m', at + 1)) {
        ++colour_settings;
    }
    // Each row of cells: the border, the stripes, the border again.
    EXPECT_LE(colour_settings, 3 * layout.height() / 2 + 1);
}

TEST(HalfBlocks, ChangesBringTheTerminalToWhatAFullRedrawShows) {
    struct Edit {
        const char* name;
        std::function<void(Picture&)> apply;
        std::size_t most_bytes;  // beyond the bytes of a full redraw
    };
    // The largest value leaves the size of a full redraw as the only limit, since the test takes
    // the smaller of the two.
    constexpr std::size_t as_many_as_a_full_redraw = std::numeric_limits<std::size_t>::max();
    const Edit edits[] = {
        {"nothing", [](Picture&) {}, 0},
        {"one pixel", [](Picture& p) { p.pixels[1000] ^= 1; }, 60},
        {"the top left and the bottom right pixel",
         [](Picture& p) {
             // Exclusive or with 2 or 3 always changes a value from 0 to 3 and keeps it in that
             // range, so it still picks one of the four colours.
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
        {"the border's colour", [](Picture& p) { p.border = 11; }, 10000},
    };
    Picture picture = patterned_picture({1, 14, 4, 15}, 1);
    ModelTerminal terminal = terminal_for(odd_layout);
    // Changes are relative to a picture already on the screen, so the first one has to be drawn
    // whole.
    terminal.apply(full_redraw(picture, odd_layout));
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Picture next = picture;
        edit.apply(next);
        const std::string bytes = changes(picture, next, odd_layout);
        // With nothing changed the limit is 0, so not even a reset may be sent. For the other
        // edits, changes may never cost more than drawing the next picture whole.
        EXPECT_LE(bytes.size(), std::min(edit.most_bytes, full_redraw(next, odd_layout).size()));
        terminal.apply(bytes);
        EXPECT_EQ(terminal.halves(), expected_halves(next, odd_layout));
        // The edits add up: the next one starts from this picture, which is what the terminal now
        // shows.
        picture = next;
    }

    // A fixed seed and plain remainders instead of a distribution give the same steps on every
    // run, so a failure can be repeated.
    std::mt19937 random(2026);
    for (int step = 0; step < 300; ++step) {
        Picture next = picture;
        // One to four pixels a step. A pixel may be drawn twice or get the value it already has,
        // so steps that change nothing can occur too.
        for (int pixel = 0; pixel < 1 + step % 4; ++pixel) {
            next.pixels[random() % next.pixels.size()] = static_cast<std::uint8_t>(random() % 4);
        }
        // The screen is not compared at each step: a mistake stays on it unless a later change
        // happens to cover it, and shows in the comparison at the end.
        terminal.apply(changes(picture, next, odd_layout));
        picture = next;
    }
    // A fresh terminal drawn in one go must agree with the one that got there by changes, and both
    // with the picture itself.
    ModelTerminal redrawn = terminal_for(odd_layout);
    redrawn.apply(full_redraw(picture, odd_layout));
    EXPECT_EQ(terminal.halves(), redrawn.halves());
    EXPECT_EQ(terminal.halves(), expected_halves(picture, odd_layout));
}

}  // namespace
