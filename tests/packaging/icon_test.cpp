#include <gtest/gtest.h>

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

    EXPECT_EQ(picture.colours[0], host::colours[4]);
    EXPECT_EQ(picture.colours[3], host::colours[15]);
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

}  // namespace
