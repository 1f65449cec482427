/*
 * Paints small synthetic pictures with a Painter into canvases in memory and reads the pixels
 * back. A surface holds one value from 0 to 3 per picture pixel, which selects a colour from
 * FrameColours, and picture_rectangle tells where on the canvas the picture lies inside its
 * border. The tests work out for themselves which picture pixel a canvas pixel belongs to, then
 * compare colours: at the centres of pixels, along the mixed edges between them, and on canvases
 * too small for the picture. The later tests keep one Painter across several paints, because it
 * remembers what it painted last and returns the rectangle it repainted.
 */
#include "host/picture/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The border colour differs from the four pixel colours, so a border pixel cannot pass for part of
// the picture in the tests that use this set.
constexpr host::FrameColours colours{{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, 0xAA0000};

// A picture in which neighbouring pixels differ: every pixel value, single dots, and lines.
std::vector<std::uint8_t> busy_surface() {
    std::vector<std::uint8_t> surface(pc::surface_width * pc::surface_height);
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            // The x * y term changes the pattern from row to row: row 0 runs 0, 3, 2, 1 while row
            // 3 runs 1, 3, 1, 3. A picture painted from the wrong row or shifted sideways
            // therefore shows wrong colours.
            surface[static_cast<std::size_t>(y * pc::surface_width + x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % 4);
        }
    }
    return surface;
}

struct TestCanvas {
    // The canvas starts out in 0x123456, which is neither a pixel colour nor the border of the
    // test colours, so a spot the painter leaves out shows up as a mismatch.
    TestCanvas(int width, int height)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x123456),
          canvas{pixels.data(), width, height, width} {}
    // The pitch counts pixels, not bytes, as it indexes a vector of 32-bit values. The caller must
    // keep x and y inside the canvas; nothing is checked here.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) +
                      static_cast<std::size_t>(x)];
    }
    // Must stay declared before `canvas`, which takes its data pointer during construction. The
    // vector must not be resized afterwards, and a copied TestCanvas would still point at the
    // pixels of the original.
    std::vector<std::uint32_t> pixels;
    host::Canvas canvas;
};

// Each size must leave a border to the left and right of the picture, because the first painter
// test reads the canvas pixels just outside both sides.
const std::pair<int, int> canvas_sizes[] = {{1056, 816}, {1920, 1080}, {800, 600}, {1001, 777}};

TEST(Painter, ShowsEveryPixelInItsColourAtTheCentreOfItsBlockInsideTheBorder) {
    const std::vector<std::uint8_t> surface = busy_surface();
    for (const auto& [width, height] : canvas_sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TestCanvas canvas(width, height);
        host::Painter painter;
        painter.paint(surface, colours, canvas.canvas);
        const host::Rectangle picture = host::picture_rectangle(width, height);
        // 320 by 200 pixels fill a 4:3 picture, so each is 1.2 times as tall as it is wide. The
        // tolerance of 1 allows for rounding to whole canvas pixels.
        EXPECT_NEAR(picture.width * 3.0 / 4.0, picture.height, 1.0);
        for (int y = 0; y < pc::surface_height; ++y) {
            for (int x = 0; x < pc::surface_width; ++x) {
                // The half steps to the middle of the pixel's block, away from edges that may be
                // mixed. In a picture 960 wide, pixel 1 covers canvas columns 3 to 5, and 1.5 *
                // 960 / 320 = 4.5 selects column 4.
                const int cx = picture.x + static_cast<int>((x + 0.5) * picture.width / 320);
                const int cy = picture.y + static_cast<int>((y + 0.5) * picture.height / 200);
                ASSERT_EQ(canvas.at(cx, cy),
                          colours.pixel[surface[static_cast<std::size_t>(y * 320 + x)]])
                    << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(canvas.at(0, 0), colours.border);
        EXPECT_EQ(canvas.at(width - 1, height - 1), colours.border);
        EXPECT_EQ(canvas.at(picture.x - 1, picture.y + picture.height / 2), colours.border);
        // The rectangle's right edge is exclusive: x + width is the first border column after the
        // picture.
        EXPECT_EQ(canvas.at(picture.x + picture.width, picture.y), colours.border);
    }
}

// Canvases at every hundredth of a canvas pixel per picture pixel from 1 to 3, across: the
// picture's pixels are then 1.2 to 3.6 canvas pixels tall.
std::vector<std::pair<int, int>> swept_canvas_sizes() {
    std::vector<std::pair<int, int>> sizes;
    // Counting in whole hundredths gives exactly 201 sizes; adding 0.01 to a double could drift
    // and miss the last one. The divisions below round down to whole canvas pixels.
    for (int hundredths = 100; hundredths <= 300; ++hundredths) {
        sizes.emplace_back(host::framed_width * hundredths / 100,
                           host::framed_height * hundredths / 100);
    }
    return sizes;
}

TEST(Painter, ShowsEveryPixelInItsOwnColourAtItsCentreAtEveryScaleFromOneToThree) {
    const std::vector<std::uint8_t> surface = busy_surface();
    for (const auto& [width, height] : swept_canvas_sizes()) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TestCanvas canvas(width, height);
        host::Painter painter;
        painter.paint(surface, colours, canvas.canvas);
        const host::Rectangle picture = host::picture_rectangle(width, height);
        // The centre rule needs at least one canvas pixel per picture pixel. In a narrower
        // picture, two centres could fall into the same canvas pixel, which cannot show both
        // colours.
        ASSERT_GE(picture.width, 320);
        for (int y = 0; y < pc::surface_height; ++y) {
            // The centre (y + 0.5) * height / 200 in whole numbers, so no floating-point rounding
            // can move it to a neighbouring canvas pixel. The same form across, in a picture 400
            // wide, puts the centre of pixel 1 at 3 * 400 / 640, column 1. That column covers 0.8
            // to 1.6 and so touches pixel 0 too, but must show pixel 1 unmixed.
            const int cy = picture.y + (2 * y + 1) * picture.height / 400;
            for (int x = 0; x < pc::surface_width; ++x) {
                const int cx = picture.x + (2 * x + 1) * picture.width / 640;
                ASSERT_EQ(canvas.at(cx, cy),
                          colours.pixel[surface[static_cast<std::size_t>(y * 320 + x)]])
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// Where canvas pixel `output` of `output_size` lies over `source_size` picture pixels: the
// picture pixels it covers, with how much of it each covers, and whether it holds the centre
// of the first or the last.
struct Coverage {
    int first = 0;
    // A share of the canvas pixel, not of the picture pixel; the rest belongs to `last` when the
    // two differ.
    double first_share = 0;
    int last = 0;
    // The index of the picture pixel whose centre is held, or -1 for none.
    int centre_held = -1;
};

// For output 1 of 400 over 320 picture pixels, the span is 0.8 to 1.6: first is 0, last is 1,
// first_share is 0.2 / 0.8 = 0.25, and the centre held is that of pixel 1, at 1.5.
Coverage coverage_of(int output, int output_size, int source_size) {
    const double start = double(output) * source_size / output_size;
    const double end = double(output + 1) * source_size / output_size;
    Coverage coverage;
    coverage.first = static_cast<int>(start);
    // Rounding up and taking one off keeps a span that ends exactly on an edge out of the next
    // pixel: an end of 3.0 gives 2. The minimum keeps a rounding error at the far end from
    // reaching past the source.
    coverage.last = std::min(static_cast<int>(std::ceil(end)) - 1, source_size - 1);
    // A canvas pixel lying wholly inside one picture pixel would get a quotient above 1, so the
    // share is capped.
    coverage.first_share = std::min(1.0, (coverage.first + 1 - start) / (end - start));
    for (const int source : {coverage.first, coverage.last}) {
        // The span includes its start but not its end, so a centre on the boundary of two canvas
        // pixels belongs to just one of them. At a scale of 1 or more a span is at most one
        // picture pixel long and cannot hold two centres.
        if (start <= source + 0.5 && source + 0.5 < end) {
            coverage.centre_held = source;
        }
    }
    return coverage;
}

// The painter mixes in steps of 1/256 and rounds down.
constexpr double mixing_error = 1.5;

// One channel of a mix of two canvas pixels, `share` of the first.
double mixed_channel(std::uint32_t first, std::uint32_t second, double share, int shift) {
    // The shift selects the byte. The result stays unrounded: a quarter of 0x00 with three
    // quarters of 0xFF is 191.25, and the caller allows for the painter's rounding.
    return share * double((first >> shift) & 0xFF) + (1 - share) * double((second >> shift) & 0xFF);
}

// A canvas pixel that straddles two picture pixels mixes them by how much of it each covers,
// unless it holds the centre of one; every other one shows the one picture pixel it lies in.
// Checked across on a picture of columns and down on a picture of rows, in which neighbours differ.
TEST(Painter, MixesOnlyTheCanvasPixelsThatStraddleTwoPixelsByHowMuchEachCovers) {
    std::vector<std::uint8_t> columns(pc::surface_width * pc::surface_height);
    std::vector<std::uint8_t> rows(pc::surface_width * pc::surface_height);
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            // Stepping by 3 modulo 4 runs 0, 3, 2, 1 and repeats, so two neighbours never share a
            // value and each edge is a change of colour.
            columns[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x * 3 % 4);
            rows[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(y * 3 % 4);
        }
    }
    for (const auto& [width, height] : swept_canvas_sizes()) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const host::Rectangle picture = host::picture_rectangle(width, height);
        for (const bool across : {true, false}) {
            SCOPED_TRACE(across ? "across" : "down");
            TestCanvas canvas(width, height);
            host::Painter painter;
            painter.paint(across ? columns : rows, colours, canvas.canvas);
            const int output_size = across ? picture.width : picture.height;
            const int source_size = across ? pc::surface_width : pc::surface_height;
            for (int output = 0; output < output_size; ++output) {
                SCOPED_TRACE(testing::Message() << "canvas pixel " << output);
                // The picture is constant along the other axis, so a single line of canvas pixels
                // is enough to see the whole scaling.
                const std::uint32_t shown = across ? canvas.at(picture.x + output, picture.y + 1)
                                                   : canvas.at(picture.x + 1, picture.y + output);
                const Coverage coverage = coverage_of(output, output_size, source_size);
                // Repeats the formula that filled both surfaces, so it must change together with
                // them.
                const auto colour = [](int source) {
                    return colours.pixel[static_cast<std::size_t>(source * 3 % 4)];
                };
                // A held centre wins over mixing, which keeps each picture pixel visible in its
                // pure colour somewhere on the canvas.
                if (coverage.first == coverage.last || coverage.centre_held >= 0) {
                    const int source =
                        coverage.first == coverage.last ? coverage.first : coverage.centre_held;
                    ASSERT_EQ(shown, colour(source));
                    continue;
                }
                // What remains straddles one edge. In a picture 800 wide, output 2 spans 0.8 to
                // 1.2, holds no centre and is half pixel 0, half pixel 1: black and white give
                // 127.5 in each channel, and 126 to 129 pass.
                ASSERT_EQ(coverage.last, coverage.first + 1);
                for (const int shift : {0, 8, 16}) {
                    ASSERT_NEAR(double((shown >> shift) & 0xFF),
                                mixed_channel(colour(coverage.first), colour(coverage.last),
                                              coverage.first_share, shift),
                                mixing_error);
                }
            }
        }
    }
}

// Below a canvas pixel per picture pixel, each canvas pixel shows one of the picture's pixels.
TEST(Painter, ShowsOnlyThePicturesColoursOnACanvasSmallerThanThePicture) {
    for (const auto& [width, height] :
         {std::pair{200, 150}, std::pair{1, 1}, std::pair{300, 220}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TestCanvas canvas(width, height);
        host::Painter painter;
        painter.paint(busy_surface(), colours, canvas.canvas);
        // Goes over the whole canvas, border included, so a mixed colour or a spot left at the
        // initial fill fails anywhere.
        for (const std::uint32_t pixel : canvas.pixels) {
            ASSERT_TRUE(std::find(colours.pixel.begin(), colours.pixel.end(), pixel) !=
                            colours.pixel.end() ||
                        pixel == colours.border);
        }
    }
}

// Walks down one canvas column and measures the runs of pure white. With 720 canvas rows for 200
// picture rows, each picture row is 3.6 tall and loses its shared edges to mixing: row 0 keeps 3
// white rows and row 2 keeps 2. Such a difference of one is unavoidable, a larger one would be
// uneven scaling.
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
        // The middle of picture column 0, an even column and so one that has dots.
        const int column = picture.x + static_cast<int>(0.5 * picture.width / 320);
        for (int y = picture.y; y < picture.y + picture.height; ++y) {
            if (canvas.at(column, y) == colours.pixel[3]) {
                ++run;
            } else if (run > 0) {
                // A run is stored when a pixel that is not white ends it. The last dot row is 198
                // and black row 199 follows, so no run is left open after the loop.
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

// The order matters, as each paint is compared with the state the one before left in the same
// painter: a first full paint, an unchanged picture, changed pixels, then changed colours.
TEST(Painter, RepaintsOnlyWhatChangedAndEndsWhereAFullPaintEnds) {
    std::vector<std::uint8_t> surface = busy_surface();
    TestCanvas canvas(1056, 816);
    host::Painter painter;
    const host::Rectangle first = painter.paint(surface, colours, canvas.canvas);
    EXPECT_EQ(first.width, 1056);
    EXPECT_TRUE(painter.paint(surface, colours, canvas.canvas).is_empty());

    surface[100 * 320 + 161] = 3;
    // The first and last pixels of the picture change together, so the repaint has to reach
    // opposite corners.
    surface[0] = 2;
    surface[199 * 320 + 319] = 1;
    painter.paint(surface, colours, canvas.canvas);
    TestCanvas fresh(1056, 816);
    host::Painter fresh_painter;
    fresh_painter.paint(surface, colours, fresh.canvas);
    EXPECT_EQ(canvas.pixels, fresh.pixels);

    // Flipping the low bit changes the value whatever it was and keeps it within 0 to 3. The
    // picture is at most 1056 wide, so one pixel is at most 3.3 canvas pixels wide and about 4
    // tall; the limits below leave room for its mixed edges.
    surface[50 * 320 + 50] ^= 1;
    const host::Rectangle small = painter.paint(surface, colours, canvas.canvas);
    EXPECT_LE(small.width, 6);
    EXPECT_LE(small.height, 7);

    host::FrameColours red_background = colours;
    // The surface stays the same and the border keeps its value, but a new colour for pixel value
    // 0 must still repaint the entire canvas.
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
    // With the border in a picture colour, the count of mixed pixels below does not include it.
    rgba.border = rgba.pixel[0];
    // Pins the byte order: red 0x55 is in the lowest byte and the opaque alpha in the highest.
    EXPECT_EQ(rgba.pixel[1], 0xFFFFFF55u);
    TestCanvas canvas(1001, 777);
    host::Painter painter;
    painter.paint(busy_surface(), rgba, canvas.canvas);
    int mixed = 0;
    for (const std::uint32_t pixel : canvas.pixels) {
        ASSERT_EQ(pixel >> 24, 0xFFu);
        // Adds 1 for each colour outside the four. The count proves that mixing took place,
        // without which the alpha check would say nothing about mixed pixels.
        mixed += std::find(rgba.pixel.begin(), rgba.pixel.end(), pixel) == rgba.pixel.end();
    }
    EXPECT_GT(mixed, 0) << "a scale that is no whole number mixes neighbouring pixels";
}

}  // namespace
