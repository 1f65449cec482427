/*
 * Checks the sixel encoder by decoding its output with libsixel and comparing every dot with the
 * picture it came from. A test builds a patterned picture and a layout, append_sixel writes an
 * area of the scaled image to a string, and decode turns that string back into palette indexes.
 * colour_of then maps each decoded colour to a colour number, which expected_dot works out
 * independently from picture and layout. The colour definitions are read from the text itself,
 * since the decoded image does not show which registers were sent.
 */
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/sixel.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::Layout;
using terminal_test::expected_dot;
using terminal_test::patterned_picture;

// An image as libsixel decodes it: a palette index per pixel and the palette as RGB triples.
struct DecodedImage {
    int width = 0;
    int height = 0;
    // The decoder allocates both buffers with malloc when it is given no allocator, as in
    // decode(), so they are owned here and released with free.
    std::unique_ptr<unsigned char, decltype(&std::free)> pixels{nullptr, &std::free};
    std::unique_ptr<unsigned char, decltype(&std::free)> palette{nullptr, &std::free};
    int palette_size = 0;
};

DecodedImage decode(const std::string& sixel) {
    // A copy, because the decoder takes a pointer to bytes that are not const.
    std::vector<unsigned char> bytes(sixel.begin(), sixel.end());
    DecodedImage image;
    // Null at first, so that the owners below take nothing if the decoder fails before allocating.
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    const SIXELSTATUS status =
        sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &pixels, &image.width,
                         &image.height, &palette, &image.palette_size, nullptr);
    image.pixels.reset(pixels);
    image.palette.reset(palette);
    EXPECT_TRUE(SIXEL_SUCCEEDED(status));
    return image;
}

// The colour number that `rgb` shows, sixel colours being given in whole percent: -1 when no
// colour number's colour is within rounding.
int colour_of(const unsigned char* rgb) {
    // A whole percent is 2.55 steps of 255, so rounding moves an intensity by at most one after
    // conversion back. For example 170 is 66.7%, is sent as 67 and comes back as 170 or 171.
    const auto is_near = [](int intensity, int decoded) {
        return std::abs(intensity - decoded) <= 1;
    };
    for (std::size_t colour = 0; colour < host::adapter_colours.size(); ++colour) {
        const host::Rgb c = host::adapter_colours[colour];
        if (is_near(c.red, rgb[0]) && is_near(c.green, rgb[1]) && is_near(c.blue, rgb[2])) {
            return static_cast<int>(colour);
        }
    }
    // No colour number is negative, so the callers count such a dot as wrong.
    return -1;
}

// The colour registers the image defines, # register ;2; red ; green ; blue.
std::vector<int> registers_defined(const std::string& sixel) {
    std::vector<int> registers;
    // A # cannot be image data, whose characters run from ? to ~, so each one found starts a
    // colour command.
    for (std::size_t at = sixel.find('#'); at != std::string::npos; at = sixel.find('#', at + 1)) {
        std::size_t digits = 0;
        const int colour_register = std::stoi(sixel.substr(at + 1), &digits);
        // A # with a number alone selects a register; only one followed by ;2; defines it in RGB.
        // Registers are kept in order of appearance with repeats, so the tests also require each
        // to be defined once and in ascending order.
        if (sixel.compare(at + 1 + digits, 3, ";2;") == 0) {
            registers.push_back(colour_register);
        }
    }
    return registers;
}

TEST(Sixel, DecodesToTheScaledPictureInItsBorder) {
    struct Case {
        const char* name;
        host::Picture picture;
        Layout layout;
        std::vector<int> registers;
    };
    // The first layout is 323x203 dots, which leaves 5 rows for the last band of six. In the
    // others a colour occurs twice, as border and pixel value or as two pixel values, and must
    // still get a single register.
    const Case cases[] = {
        {"unscaled, five colours, the height no multiple of six",
         patterned_picture({0, 3, 5, 7}, 9),
         Layout{1, 1, 1, 2, 2, 1},
         {0, 3, 5, 7, 9}},
        {"square pixels, the border a pixel value's colour",
         patterned_picture({1, 14, 4, 15}, 1),
         Layout{3, 3, 7, 5, 8, 4},
         {1, 4, 14, 15}},
        {"4:3, two pixel values sharing a colour",
         patterned_picture({6, 2, 6, 12}, 8),
         Layout{5, 6, 5, 6, 5, 6},
         {2, 6, 8, 12}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The encoder has to append, so this text must survive in front of the sequence. It is
        // removed before decoding.
        std::string sixel = "text before ";
        host::append_sixel(row.picture, row.layout, {0, 0, row.layout.width(), row.layout.height()},
                           sixel);
        ASSERT_TRUE(sixel.starts_with("text before \x1BPq\"1;1;"));
        sixel.erase(0, std::string("text before ").size());
        EXPECT_TRUE(sixel.ends_with("\x1B\\"));
        EXPECT_EQ(registers_defined(sixel), row.registers);

        const DecodedImage image = decode(sixel);
        ASSERT_EQ(image.width, row.layout.width());
        ASSERT_EQ(image.height, row.layout.height());
        // Counted rather than checked dot by dot, as the largest case has nearly two million dots
        // and could report as many failures.
        int wrong_dots = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int index = image.pixels.get()[y * image.width + x];
                // Guards the palette access below, which reads three bytes at 3 * index.
                ASSERT_LT(index, image.palette_size);
                const int colour = colour_of(image.palette.get() + 3 * index);
                wrong_dots += colour != expected_dot(row.picture, row.layout, x, y);
            }
        }
        EXPECT_EQ(wrong_dots, 0);
    }
}

TEST(Sixel, AreasDecodeToThoseDotsOfTheWholeImageWithTheirColoursOnly) {
    const host::Picture picture = patterned_picture({1, 14, 4, 15}, 9);
    const Layout layout{3, 3, 7, 5, 8, 4};
    struct Case {
        const char* name;
        host::Rectangle area;
        std::vector<int> registers;
    };
    // The whole image is 975x609 dots, with the picture from column 7 to 966 and row 5 to 604. An
    // area that misses the border must not define register 9, and one that lies in the border must
    // define nothing else. The last columns hold 12 of picture and 8 of border.
    const Case cases[] = {
        {"the border above the picture only", {0, 0, layout.width(), 5}, {9}},
        {"a row of cells across the top edge", {0, 0, layout.width(), 16}, {1, 4, 9, 14, 15}},
        {"rows in the middle, no multiple of six", {0, 160, layout.width(), 21}, {1, 4, 9, 14, 15}},
        {"the last rows", {0, 592, layout.width(), layout.height() - 592}, {1, 4, 9, 14, 15}},
        {"the left border's columns", {0, 10, 7, 30}, {9}},
        {"columns in the middle", {300, 40, 17, 24}, {1, 4, 14, 15}},
        {"the last columns", {layout.width() - 20, 0, 20, 12}, {1, 4, 9, 14, 15}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string sixel;
        host::append_sixel(picture, layout, row.area, sixel);
        EXPECT_EQ(registers_defined(sixel), row.registers);
        const DecodedImage image = decode(sixel);
        ASSERT_EQ(image.width, row.area.width);
        ASSERT_EQ(image.height, row.area.height);
        int wrong_dots = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int index = image.pixels.get()[y * image.width + x];
                const int colour = colour_of(image.palette.get() + 3 * index);
                // The decoded area starts at its own (0, 0), so its origin is added to find the
                // dot in the whole image.
                wrong_dots +=
                    colour != expected_dot(picture, layout, row.area.x + x, row.area.y + y);
            }
        }
        EXPECT_EQ(wrong_dots, 0);
    }
}

TEST(Sixel, CompressesRunsOfTheSameSixel) {
    host::Picture picture;
    // All four pixel values and the border show colour 4, so every dot is the same whatever the
    // pixels hold.
    picture.colours = {4, 4, 4, 4};
    picture.border = 4;
    const Layout layout{5, 6, 5, 6, 5, 6};
    std::string sixel;
    host::append_sixel(picture, layout, {0, 0, layout.width(), layout.height()}, sixel);
    // The layout is 1610 dots wide, 320 * 5 plus two borders of 5, and ~ sets all six dots of a
    // column, so one repeat count covers a whole band.
    EXPECT_NE(sixel.find("#4!1610~"), std::string::npos);
    EXPECT_LT(sixel.size(), 2500u);  // a few bytes for each of its 202 bands
}

}  // namespace
