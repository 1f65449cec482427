/*
 * Checks how fit_picture divides a space of dots between a 320 x 200 picture, scaled by whole
 * factors, and the border round it. Factors in the ratio 5 to 6 give the picture a 4:3 shape and
 * are preferred; equal factors are the fallback. Two tables pin down exact layouts, and a sweep
 * over many sizes checks the rules themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "host/terminal_picture/layout.hpp"

namespace {

using host::Layout;
using host::Size;

TEST(FitPicture, ChoosesTheFactorsAndCentresThePicture) {
    struct Case {
        const char* name;
        Size space;
        std::optional<Layout> layout;
    };
    // Layouts list the factors across and down, then left, top, right and bottom. The smallest 4:3
    // picture with its border needs 322 * 5 = 1610 by 202 * 6 = 1212 dots. At 1920 x 1080 the
    // height falls short, so factor 5 both ways leaves 320 and 80 dots, halved to 160 and 40.
    const Case cases[] = {
        {"unscaled with the narrowest border", {322, 202}, Layout{1, 1, 1, 1, 1, 1}},
        {"one column short", {321, 202}, std::nullopt},
        {"one row short", {322, 201}, std::nullopt},
        {"odd room split, the larger part right and below", {325, 205}, Layout{1, 1, 2, 2, 3, 3}},
        {"half blocks of a 330x110-cell terminal", {330, 220}, Layout{1, 1, 5, 10, 5, 10}},
        {"square pixels where 4:3 does not fit", {1920, 1080}, Layout{5, 5, 160, 40, 160, 40}},
        {"4:3 at its smallest factors", {1610, 1212}, Layout{5, 6, 5, 6, 5, 6}},
        {"4:3 one column short", {1609, 1212}, Layout{4, 4, 164, 206, 165, 206}},
        {"4:3 preferred to larger square pixels", {2560, 1440}, Layout{5, 6, 480, 120, 480, 120}},
        {"4:3 at twice its smallest factors", {3220, 2424}, Layout{10, 12, 10, 12, 10, 12}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::fit_picture(row.space), row.layout);
    }
}

TEST(FitPicture, KeepsABorderOfAtLeastTheGivenDots) {
    struct Case {
        const char* name;
        Size space;
        Size border;
        std::optional<Layout> layout;
    };
    // The wider of the given border and one scaled pixel counts. In 660 x 420 a factor of 2 would
    // leave 20 rows, 10 on each side where 12 are asked for, so the factor drops to 1.
    const Case cases[] = {
        {"a sextant cell all round", {324, 207}, {2, 3}, Layout{1, 1, 2, 3, 2, 4}},
        {"a dot too narrow for a sextant cell each side", {323, 207}, {2, 3}, std::nullopt},
        {"a dot too short for a sextant cell above and below", {324, 205}, {2, 3}, std::nullopt},
        {"a braille cell all round", {324, 208}, {2, 4}, Layout{1, 1, 2, 4, 2, 4}},
        {"a border wider than a scaled pixel keeps the factor down",
         {660, 420},
         {2, 12},
         Layout{1, 1, 170, 110, 170, 110}},
        {"a scaled pixel wider than the border", {660, 440}, {2, 4}, Layout{2, 2, 10, 20, 10, 20}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::fit_picture(row.space, row.border), row.layout);
    }
}

bool fits(Size space, int x_factor, int y_factor) {
    // The 2 added stands for a border of one scaled pixel on either side.
    return (320 + 2) * x_factor <= space.width && (200 + 2) * y_factor <= space.height;
}

// Over a range of spaces: the layout fills the space, keeps a border of at least one scaled
// pixel, and is the largest 4:3 layout that fits or, where none does, the largest square one.
TEST(FitPicture, FillsTheSpaceWithTheLargestPictureThatFits) {
    for (int width = 300; width < 4000; width += 37) {
        for (int height = 190; height < 2600; height += 29) {
            const Size space{width, height};
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const std::optional<Layout> layout = host::fit_picture(space);
            if (!layout) {
                EXPECT_FALSE(fits(space, 1, 1));
                continue;
            }
            EXPECT_EQ(layout->width(), width);
            EXPECT_EQ(layout->height(), height);
            EXPECT_GE(std::min(layout->left, layout->right), layout->x_factor);
            EXPECT_GE(std::min(layout->top, layout->bottom), layout->y_factor);
            EXPECT_LE(layout->right - layout->left, 1);
            EXPECT_LE(layout->bottom - layout->top, 1);
            const int x = layout->x_factor;
            // Unequal factors mark a 4:3 layout. Whole factors in that ratio are multiples of 5
            // and 6, so the next larger one adds 5 and 6.
            if (layout->y_factor != x) {
                EXPECT_EQ(layout->y_factor * 5, x * 6);
                EXPECT_FALSE(fits(space, x + 5, layout->y_factor + 6));
            } else {
                // Square pixels are right only where even the smallest 4:3 picture does not fit.
                EXPECT_FALSE(fits(space, 5, 6));
                EXPECT_FALSE(fits(space, x + 1, x + 1));
            }
        }
    }
}

}  // namespace
