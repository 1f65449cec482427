#include "host/picture/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr host::FrameColours colours{{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, 0xAA0000};

// A picture in which neighbouring pixels differ: every pixel value, single dots, and lines.
std::vector<std::uint8_t> busy_surface() {
    std::vector<std::uint8_t> surface(pc::surface_width * pc::surface_height);
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            surface[static_cast<std::size_t>(y * pc::surface_width + x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % 4);
        }
    }
    return surface;
}

struct TestCanvas {
    TestCanvas(int width, int height)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x123456),
          canvas{pixels.data(), width, height, width} {}
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) +
                      static_cast<std::size_t>(x)];
    }
    std::vector<std::uint32_t> pixels;
    host::Canvas canvas;
};

const std::pair<int, int> canvas_sizes[] = {{1056, 816}, {1920, 1080}, {800, 600}, {1001, 777}};

TEST(Painter, ShowsEveryPixelInItsColourAtTheCentreOfItsBlockInsideTheBorder) {
    const std::vector<std::uint8_t> surface = busy_surface();
    for (const auto& [width, height] : canvas_sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TestCanvas canvas(width, height);
        host::Painter painter;
        painter.paint(surface, colours, canvas.canvas);
        const host::Rectangle picture = host::picture_rectangle(width, height);
        EXPECT_NEAR(picture.width * 3.0 / 4.0, picture.height, 1.0);
        for (int y = 0; y < pc::surface_height; ++y) {
            for (int x = 0; x < pc::surface_width; ++x) {
                const int cx = picture.x + static_cast<int>((x + 0.5) * picture.width / 320);
                const int cy = picture.y + static_cast<int>((y + 0.5) * picture.height / 200);
                ASSERT_EQ(canvas.at(cx, cy), colours.pixel[surface[y * 320 + x]])
                    << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(canvas.at(0, 0), colours.border);
        EXPECT_EQ(canvas.at(width - 1, height - 1), colours.border);
        EXPECT_EQ(canvas.at(picture.x - 1, picture.y + picture.height / 2), colours.border);
        EXPECT_EQ(canvas.at(picture.x + picture.width, picture.y), colours.border);
    }
}

TEST(Painter, GivesEveryRowAndColumnOfPixelsAnEvenShare) {
    // White dots on every other row and column: count the output rows that show a dot unmixed.
    std::vector<std::uint8_t> surface(pc::surface_width * pc::surface_height, 0);
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            surface[static_cast<std::size_t>(y * 320 + x)] = (x % 2 == 0 && y % 2 == 0) ? 3 : 0;
        }
    }
    for (const auto& [width, height] : canvas_sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TestCanvas canvas(width, height);
        host::Painter painter;
        painter.paint(surface, colours, canvas.canvas);
        const host::Rectangle picture = host::picture_rectangle(width, height);
        std::vector<int> rows_per_dot_row;
        int run = 0;
        const int column = picture.x + static_cast<int>(0.5 * picture.width / 320);
        for (int y = picture.y; y < picture.y + picture.height; ++y) {
            if (canvas.at(column, y) == colours.pixel[3]) {
                ++run;
            } else if (run > 0) {
                rows_per_dot_row.push_back(run);
                run = 0;
            }
        }
        ASSERT_FALSE(rows_per_dot_row.empty());
        const auto [fewest, most] =
            std::minmax_element(rows_per_dot_row.begin(), rows_per_dot_row.end());
        EXPECT_LE(*most - *fewest, 1);
        EXPECT_GE(*fewest, 1);
    }
}

TEST(Painter, RepaintsOnlyWhatChangedAndEndsWhereAFullPaintEnds) {
    std::vector<std::uint8_t> surface = busy_surface();
    TestCanvas canvas(1056, 816);
    host::Painter painter;
    const host::Rectangle first = painter.paint(surface, colours, canvas.canvas);
    EXPECT_EQ(first.width, 1056);
    EXPECT_TRUE(painter.paint(surface, colours, canvas.canvas).is_empty());

    surface[100 * 320 + 161] = 3;
    surface[0] = 2;
    surface[199 * 320 + 319] = 1;
    painter.paint(surface, colours, canvas.canvas);
    TestCanvas fresh(1056, 816);
    host::Painter fresh_painter;
    fresh_painter.paint(surface, colours, fresh.canvas);
    EXPECT_EQ(canvas.pixels, fresh.pixels);

    surface[50 * 320 + 50] ^= 1;
    const host::Rectangle small = painter.paint(surface, colours, canvas.canvas);
    EXPECT_LE(small.width, 6);
    EXPECT_LE(small.height, 7);

    host::FrameColours red_background = colours;
    red_background.pixel[0] = red_background.border = 0xAA0000;
    const host::Rectangle recoloured = painter.paint(surface, red_background, canvas.canvas);
    EXPECT_EQ(recoloured.width, 1056);
    EXPECT_EQ(recoloured.height, 816);
}

// A canvas in the browser's byte order: the rows and columns mixed between two pixels keep the
// opaque alpha, which a mix of three channels would lose.
TEST(Painter, MixesEveryByteOfTheBrowsersPixelFormatApart) {
    host::FrameColours rgba;
    rgba.pixel = {host::pixel_of({0x00, 0x00, 0xAA}, host::PixelFormat::rgba),
                  host::pixel_of({0x55, 0xFF, 0xFF}, host::PixelFormat::rgba),
                  host::pixel_of({0xFF, 0x55, 0xFF}, host::PixelFormat::rgba),
                  host::pixel_of({0xFF, 0xFF, 0xFF}, host::PixelFormat::rgba)};
    rgba.border = rgba.pixel[0];
    EXPECT_EQ(rgba.pixel[1], 0xFFFFFF55u);
    TestCanvas canvas(1001, 777);
    host::Painter painter;
    painter.paint(busy_surface(), rgba, canvas.canvas);
    int mixed = 0;
    for (const std::uint32_t pixel : canvas.pixels) {
        ASSERT_EQ(pixel >> 24, 0xFFu);
        mixed += std::find(rgba.pixel.begin(), rgba.pixel.end(), pixel) == rgba.pixel.end();
    }
    EXPECT_GT(mixed, 0) << "a scale that is no whole number mixes neighbouring pixels";
}

}  // namespace
