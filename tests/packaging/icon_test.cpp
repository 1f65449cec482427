#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon/key_file_machine.hpp"
#include "icon/square_icon.hpp"

namespace {

host::ShownPicture drawn_by(const std::string& keys) {
    return icon::KeyFileMachine(keys).run_program();
}

// The icon's pixels as rows of text: '#' for a pixel value other than 0, '.' for 0.
std::vector<std::string> rows_of(const std::vector<std::uint8_t>& icon, int size) {
    std::vector<std::string> rows;
    for (int row = 0; row < size; ++row) {
        std::string text;
        for (int column = 0; column < size; ++column) {
            text += icon[static_cast<std::size_t>(row * size + column)] != 0 ? '#' : '.';
        }
        rows.push_back(text);
    }
    return rows;
}

TEST(KeyFileMachine, KeepsThePictureAsShownWhenTheKeysRunOut) {
    const host::ShownPicture picture = drawn_by("4\ndd\n");

    EXPECT_EQ(picture.colours[0], host::adapter_colours[4]);
    EXPECT_EQ(picture.colours[3], host::adapter_colours[15]);
    std::vector<int> dots;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] != 0) {
            EXPECT_EQ(picture.pixels[i], 3);
            dots.push_back(static_cast<int>(i));
        }
    }
    EXPECT_EQ(dots, (std::vector<int>{100 * 320 + 161, 100 * 320 + 162}));
}

TEST(KeyFileMachine, FailsWhenTheProgramEndsBeforeItsKeys) {
    EXPECT_THROW(drawn_by("ddqdd"), std::runtime_error);
}

TEST(DrawnArea, IsTheSquareAroundTheDrawingWithAMarginWithinThePicture) {
    struct Row {
        const char* name;
        std::string keys;
        icon::SquareArea area;
    };
    const Row rows[] = {
        {"nothing drawn: around the pen's home", "", {154, 95, 12, 10}},
        {"a short line", "dddddd", {158, 95, 12, 10}},
        {"a longer line", std::string(59, 'd'), {151, 68, 78, 65}},
        {"a line to the picture's edge", std::string(170, 'a'), {0, 15, 204, 170}},
        {"a line across the picture: its full height",
         std::string(170, 'a') + std::string(340, 'd'),
         {40, 0, 240, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const icon::SquareArea area = icon::drawn_area(drawn_by(row.keys));
        EXPECT_EQ(area, row.area);
        EXPECT_EQ(area.width * 5, area.height * 6);
    }
}

TEST(DrawnArea, WithoutAMarginIsTheSquareJustAroundTheDrawing) {
    struct Row {
        const char* name;
        std::string keys;
        icon::SquareArea area;
    };
    const Row rows[] = {
        {"nothing drawn: around the pen's home", "", {157, 98, 6, 5}},
        {"a longer line", std::string(59, 'd'), {160, 75, 60, 50}},
        {"a line to the picture's edge", std::string(170, 'a'), {0, 33, 162, 135}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(icon::drawn_area(drawn_by(row.keys), icon::Margin::none), row.area);
    }
}

TEST(SquareIcon, ShrunkKeepsAOnePixelLine) {
    const host::ShownPicture picture = drawn_by("dddddd");

    EXPECT_EQ(rows_of(icon::square_icon(picture, {158, 95, 12, 10}, 4), 4),
              (std::vector<std::string>{"....", "....", ".##.", "...."}));
}

TEST(SquareIcon, EnlargedCoversEachPixelWithTheIconPixelsOverIt) {
    const host::ShownPicture picture = drawn_by("dddddd");

    const std::vector<std::string> rows =
        rows_of(icon::square_icon(picture, {158, 95, 12, 10}, 24), 24);

    // Each of the 12 columns is 2 icon pixels wide and each of the 10 rows 2.4 tall, so the line
    // on row 5 of the area takes icon rows 12 to 14; its columns 3 to 8, icon columns 6 to 17.
    const std::string blank(24, '.');
    const std::string line = std::string(6, '.') + std::string(12, '#') + std::string(6, '.');
    for (int row = 0; row < 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[static_cast<std::size_t>(row)], row >= 12 && row <= 14 ? line : blank);
    }
}

// How far the far corner of icon pixel (`column`, `row`) of an icon of `size` lies from the icon's
// centre, squared, in icon pixels.
double corner_distance_squared(int column, int row, int size) {
    const double half = size / 2.0;
    const double across = std::max(std::abs(column - half), std::abs(column + 1 - half));
    const double down = std::max(std::abs(row - half), std::abs(row + 1 - half));
    return across * across + down * down;
}

TEST(MaskableIcon, KeepsTheDrawingWithinTheSafeCircleOnTheBackground) {
    // A rectangle of 36 x 30 pixels, which the monitor shows square: its corners are the corners
    // of the area around it.
    const std::string keys =
        std::string(35, 'd') + std::string(29, 's') + std::string(35, 'a') + std::string(29, 'w');
    const host::ShownPicture picture = drawn_by(keys);
    const icon::SquareArea area = icon::drawn_area(picture, icon::Margin::none);
    for (const int size : {192, 512, 193, 48}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> icon = icon::maskable_icon(picture, area, size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
        const double safe_radius = 0.4 * size;
        double farthest = 0;
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                if (icon[static_cast<std::size_t>(row * size + column)] != 0) {
                    farthest = std::max(farthest, corner_distance_squared(column, row, size));
                }
            }
        }
        EXPECT_LE(farthest, safe_radius * safe_radius) << "every drawn pixel within the circle";
        EXPECT_GE(farthest, 0.81 * safe_radius * safe_radius)
            << "the drawing reaches 90 % of the way to the circle";
        const auto side = static_cast<std::size_t>(size);
        for (const std::size_t corner :
             {std::size_t{0}, side - 1, side * (side - 1), side * side - 1}) {
            EXPECT_EQ(icon[corner], 0) << "the background in corner " << corner;
        }
    }
}

TEST(MaskableIcon, IsTheSquareIconShrunkIntoTheMiddle) {
    const host::ShownPicture picture = drawn_by("dddddd");

    // The largest square within the circle of radius 5.6 has a side of 7.9, of an even 6: its
    // columns 1 to 4 and row 3 show the line, at icon columns 5 to 8 and row 7.
    EXPECT_EQ(rows_of(icon::maskable_icon(picture, {158, 95, 12, 10}, 14), 14),
              (std::vector<std::string>{"..............", "..............", "..............",
                                        "..............", "..............", "..............",
                                        "..............", ".....####.....", "..............",
                                        "..............", "..............", "..............",
                                        "..............", ".............."}));
}

}  // namespace
