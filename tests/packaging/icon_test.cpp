/*
 * Checks how an icon is made from a picture that the program draws when fed a string of keys.
 * KeyFileMachine runs the keys and gives the picture, drawn_area finds the part to use, and
 * square_icon or maskable_icon scales that part to a square of pixel values; windows_icon_file
 * packs several sizes into one file. The areas are 6 pixels wide for every 5 tall, because the
 * monitor shows the picture's pixels narrower than they are tall. Most expected values follow from
 * the pen's home at column 160, row 100, and from 'd', 's', 'a' and 'w' moving it one pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon/icon_file.hpp"
#include "icon/key_file_machine.hpp"
#include "icon/square_icon.hpp"

namespace {

// Each call runs the program from its start, so pictures share no state.
host::ShownPicture drawn_by(const std::string& keys) {
    return icon::KeyFileMachine(keys).run_program();
}

// The icon's pixels as rows of text: '#' for a pixel value other than 0, '.' for 0.
std::vector<std::string> rows_of(const std::vector<std::uint8_t>& icon, int size) {
    std::vector<std::string> rows;
    for (int row = 0; row < size; ++row) {
        std::string text;
        for (int column = 0; column < size; ++column) {
            // The icon is one run of rows from the top, so a pixel lies at row * size + column;
            // the values are indices into the picture's colours.
            text += icon[static_cast<std::size_t>(row * size + column)] != 0 ? '#' : '.';
        }
        rows.push_back(text);
    }
    return rows;
}

TEST(KeyFileMachine, KeepsThePictureAsShownWhenTheKeysRunOut) {
    const host::ShownPicture picture = drawn_by("4\ndd\n");

    // The 4 in the keys sets the background, so value 0 is shown in adapter colour 4 while the
    // line keeps value 3.
    EXPECT_EQ(picture.colours[0], host::adapter_colours[4]);
    EXPECT_EQ(picture.colours[3], host::adapter_colours[15]);
    std::vector<int> dots;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] != 0) {
            EXPECT_EQ(picture.pixels[i], 3);
            dots.push_back(static_cast<int>(i));
        }
    }
    // The pen moves before it draws, so two steps right from column 160 mark columns 161 and 162
    // and leave the home itself blank.
    EXPECT_EQ(dots, (std::vector<int>{100 * 320 + 161, 100 * 320 + 162}));
}

TEST(KeyFileMachine, FailsWhenTheProgramEndsBeforeItsKeys) {
    // The 'q' ends the program with two keys still unread, which must be an error and not a
    // half-finished picture.
    EXPECT_THROW(drawn_by("ddqdd"), std::runtime_error);
}

TEST(DrawnArea, IsTheSquareAroundTheDrawingWithAMarginWithinThePicture) {
    struct Row {
        const char* name;
        std::string keys;
        icon::SquareArea area;
    };
    // Six steps right mark columns 161 to 166, and the area of 12 columns from 158 leaves three
    // free on either side. A drawing at the left edge has its area moved to start at column 0
    // instead of reaching outside. A line across the whole picture would need more than 200 rows,
    // so the area stops at the full height, 240 x 200, in the middle: (320 - 240) / 2 = 40.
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
        // On a 4:3 monitor a pixel of the 320 x 200 picture is 5/6 as wide as it is tall, so an
        // area looks square when its width is 6/5 of its height.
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
    // The size is the next pair of multiples of 6 and 5 that holds the drawing: 59 columns become
    // 60 x 50, and the 160 columns up to the left edge become 162 x 135. With nothing drawn the
    // smallest such area, 6 x 5, is laid around the pen's home.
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

    // Each icon pixel covers 3 columns and 2.5 rows of the area. The line is on row 5 of the area,
    // at the top of icon row 2, which covers rows 5 to 7.5. Taking just the pixel at the middle of
    // each icon pixel would miss it.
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
        // Row 5 of the area reaches from 12.0 to 14.4 in icon rows, so row 14 is drawn although
        // the line covers less than half of it.
        EXPECT_EQ(rows[static_cast<std::size_t>(row)], row >= 12 && row <= 14 ? line : blank);
    }
}

// How far the far corner of icon pixel (`column`, `row`) of an icon of `size` lies from the icon's
// centre, squared, in icon pixels.
double corner_distance_squared(int column, int row, int size) {
    const double half = size / 2.0;
    // The larger of the distances to the two edges is the far one on either side of the centre:
    // with size 4, column 0 gives 2 and 1, column 3 gives 1 and 2, and both count as 2.
    const double across = std::max(std::abs(column - half), std::abs(column + 1 - half));
    const double down = std::max(std::abs(row - half), std::abs(row + 1 - half));
    return across * across + down * down;
}

TEST(MaskableIcon, KeepsTheDrawingWithinTheSafeCircleOnTheBackground) {
    // A rectangle of 36 x 30 pixels, which the monitor shows square: its corners are the corners
    // of the area around it.
    const std::string keys =
        std::string(35, 'd') + std::string(29, 's') + std::string(35, 'a') + std::string(29, 'w');
    // The corners are shared, so 35 moves span 36 columns and 29 moves span 30 rows. As 36 * 5 =
    // 30 * 6, the area fits the outline exactly, which is what makes the lower limit below hold.
    const host::ShownPicture picture = drawn_by(keys);
    const icon::SquareArea area = icon::drawn_area(picture, icon::Margin::none);
    // An odd size such as 193 has its centre inside a pixel, and at 48 rounding by one pixel
    // weighs more than at 512.
    for (const int size : {192, 512, 193, 48}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> icon = icon::maskable_icon(picture, area, size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
        // A mask may cut away all that lies beyond 40 % of the size from the centre; for 192 that
        // is 76.8 pixels.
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
        // Both sides are squared distances, so 90 % of the radius becomes 0.9 * 0.9 = 0.81.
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
    // The 6 x 6 square starts at (14 - 6) / 2 = 4. One of its pixels covers 2 columns and 10/6
    // rows of the area, so area columns 3 to 8 touch its columns 1 to 4, and area row 5 falls into
    // its row 3.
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

std::uint32_t little_endian_at(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        // Starts with the last byte, so that the first ends up lowest. The cast keeps a byte of
        // 80h or more from being widened with its sign, and at() throws if the file is too short.
        // The count may be 4 at most, the width of the result.
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

TEST(WindowsIconFile, HoldsEachSizeAsABitmapOfTheIconsColoursAndTheLargestAsAPng) {
    const host::ShownPicture picture = drawn_by("4\nddddssss\n");
    const std::vector<int> sizes = {16, 20, 48, 256};
    const std::string file = icon::windows_icon_file(picture, sizes);

    // The four bytes are a reserved word of 0 and the type word 1, read here as one number.
    ASSERT_EQ(little_endian_at(file, 0, 4), 0x00010000U) << "an icon file";
    ASSERT_EQ(little_endian_at(file, 4, 2), sizes.size());
    for (std::size_t entry = 0; entry < sizes.size(); ++entry) {
        const int size = sizes[entry];
        SCOPED_TRACE(size);
        // A header of 6 bytes comes first and then entries of 16 bytes, so the second one starts
        // at 22.
        const std::size_t at = 6 + 16 * entry;
        // A side has only one byte in the entry, so 256 is written as 0.
        EXPECT_EQ(little_endian_at(file, at, 1), static_cast<std::uint32_t>(size % 256));
        EXPECT_EQ(little_endian_at(file, at + 1, 1), static_cast<std::uint32_t>(size % 256));
        const std::uint32_t length = little_endian_at(file, at + 8, 4);
        const std::uint32_t offset = little_endian_at(file, at + 12, 4);
        // Must hold before the image is cut out. The sum is made in std::size_t, as two large
        // 32-bit values could wrap round and seem to fit.
        ASSERT_LE(std::size_t{offset} + length, file.size());
        const std::string image = file.substr(offset, length);
        if (size == 256) {
            EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n"));
            continue;
        }
        ASSERT_EQ(little_endian_at(image, 4, 4), static_cast<std::uint32_t>(size));
        // The height in the bitmap's header counts the colour rows and the mask rows together, so
        // it is twice the size.
        ASSERT_EQ(little_endian_at(image, 8, 4), static_cast<std::uint32_t>(2 * size));
        ASSERT_EQ(little_endian_at(image, 14, 2), 32U);
        // The colours from the bottom row up, each blue, green, red and an opaque alpha.
        const std::vector<std::uint8_t> icon =
            icon::square_icon(picture, icon::drawn_area(picture), size);
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                const host::Rgb colour =
                    picture.colours[icon[static_cast<std::size_t>(row * size + column)]];
                // Pixels of 4 bytes follow the 40-byte header with the bottom row first. For size
                // 16 the top left pixel lies at 40 + 4 * (15 * 16) = 1000.
                const std::size_t pixel =
                    40 + 4 * static_cast<std::size_t>((size - 1 - row) * size + column);
                ASSERT_EQ(little_endian_at(image, pixel, 4),
                          0xFF000000U | std::uint32_t{colour.red} << 16 |
                              std::uint32_t{colour.green} << 8 | colour.blue)
                    << row << ", " << column;
            }
        }
        // Then the mask, all clear, in rows of whole 32-bit words.
        const auto mask_size = static_cast<std::size_t>(size * ((size + 31) / 32 * 4));
        // Size 20 needs 20 bits a row, padded to 4 bytes, so its mask has 80 bytes; size 48 needs
        // 8 bytes a row, 384 in all.
        EXPECT_EQ(image.size(), 40 + 4 * static_cast<std::size_t>(size * size) + mask_size);
        EXPECT_EQ(image.find_first_not_of('\0', image.size() - mask_size), std::string::npos);
    }
}

TEST(WindowsIconFile, HoldsNoIconAbove256) {
    // The one-byte side has no form for 512: 512 % 256 is 0, which already means 256.
    EXPECT_THROW(icon::windows_icon_file(drawn_by("dd"), {512}), std::runtime_error);
}

}  // namespace
