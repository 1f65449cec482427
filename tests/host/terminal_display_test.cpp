/*
 * Checks how host::encoding_for picks an encoding, or none, from the capabilities, tmux and the
 * terminal's size, and how many dots host::space_for leaves a picture in that encoding.
 */
#include "host/terminal/terminal_display.hpp"

#include <gtest/gtest.h>

namespace {

using host::Encoding;

TEST(TerminalEncoding, PrefersKittyThenSixelThenHalfBlocksAsFarAsTheTerminalAllows) {
    const host::TerminalSize big_with_pixels{330, 110, 2640, 2200};
    // Zero pixels stand for a terminal that does not tell its pixel size: images are then ruled
    // out, whatever the capabilities say.
    const host::TerminalSize big_without_pixels{330, 110, 0, 0};
    const host::TerminalSize small_with_pixels{80, 24, 640, 384};
    // Cells of 160 / 80 by 96 / 24 = 2x4 pixels: fewer pixels in all than a 320x200 picture needs.
    const host::TerminalSize tiny{80, 24, 160, 96};
    struct Row {
        const char* name;
        host::Capabilities capabilities;
        bool is_inside_tmux;
        host::TerminalSize size;
        std::optional<Encoding> encoding;
    };
    const Row rows[] = {
        {"kitty", {true, true, false, true}, false, small_with_pixels, Encoding::kitty_graphics},
        {"kitty inside tmux falls back to sixel",
         {true, true, false, true},
         true,
         small_with_pixels,
         Encoding::sixel},
        {"sixel", {false, true, false, true}, false, small_with_pixels, Encoding::sixel},
        {"no pixel size: no image",
         {true, true, false, true},
         false,
         big_without_pixels,
         Encoding::half_blocks},
        {"half blocks in a big terminal", {}, false, big_with_pixels, Encoding::half_blocks},
        {"a small plain terminal shows nothing", {}, false, small_with_pixels, std::nullopt},
        {"an image too small for the picture",
         {false, true, false, true},
         false,
         tiny,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::encoding_for(row.capabilities, row.is_inside_tmux, row.size), row.encoding);
    }
}

// The cell size is a whole division, which drops the odd pixels of a border: 484 / 80 = 6 and 316
// / 24 = 13, so 23 rows give 299.
TEST(TerminalEncoding, KeepsImagesOffTheLastRowAndCountsHalfCells) {
    // Cells of 8x16 pixels: 39 of the 40 rows make 624. Half blocks use all 40 rows, two dots
    // each.
    const host::TerminalSize size{100, 40, 800, 640};
    EXPECT_EQ(host::space_for(Encoding::sixel, size), (host::Size{800, 624}));
    // xterm counts its inner border of 2 pixels into the size: the text area is 80 cells of 6x13.
    EXPECT_EQ(host::space_for(Encoding::sixel, {80, 24, 484, 316}), (host::Size{480, 299}));
    EXPECT_EQ(host::space_for(Encoding::half_blocks, size), (host::Size{100, 80}));
}

}  // namespace
