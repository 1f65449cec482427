/*
 * Compares the exact bytes that host::append_frame writes to get from the frame shown, or from
 * none, to the next one. The expected bytes come from the encoders below it, such as append_sixel,
 * append_kitty_image and append_text_cells, so the tests pin down which encoder runs, over which
 * area, from which cursor position and between which marks, not whether the encoders themselves
 * are right. append_frame also writes into the next frame: the text colours left set and the
 * number of patches lying on the image. That frame must therefore be the one passed as shown the
 * next time. The last test covers changed_dots, the rectangle around what differs between two
 * pictures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "host/terminal_picture/frame.hpp"
#include "host/terminal_picture/kitty_graphics.hpp"
#include "host/terminal_picture/sixel.hpp"
#include "host/terminal_picture/text_cells.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::CellKind;
using host::ColourDepth;
using host::Encoding;
using host::Frame;
using host::FrameFormat;
using host::Sync;
using terminal_test::patterned_picture;

// The numbers are the width and height of a pixel in dots, then the border at the left, top, right
// and bottom. Here 320x200 pixels make 322x202 dots, and pixel (x, y) lies at dot (x + 1, y + 1).
constexpr host::Layout layout{1, 1, 1, 1, 1, 1};
constexpr host::Layout wider_layout{1, 1, 2, 1, 2, 1};
// 324x207 dots, which divide evenly into 162x69 sextant cells of 2x3 dots.
constexpr host::Layout sextant_layout{1, 1, 2, 3, 2, 4};
// 324x208 dots, which divide evenly into 162x52 braille cells of 2x4 dots.
constexpr host::Layout braille_layout{1, 1, 2, 4, 2, 4};

// Turns an encoder that appends to a string into an expression, so that expected bytes can be
// const and built in one place.
template <typename Encode>
std::string encoded(Encode encode) {
    std::string bytes;
    encode(bytes);
    return bytes;
}

// The text cells that turn `shown` into `next`, from `colours`, those the cells before left set.
std::string text_cells(CellKind kind, ColourDepth depth, const host::Picture* shown,
                       const host::Picture& next, const host::Layout& cells_layout,
                       host::TextColours colours = {},
                       host::Erase erase = host::Erase::in_default_colour) {
    std::string bytes;
    host::append_text_cells(kind, depth, erase, shown, next, cells_layout, colours, bytes);
    return bytes;
}

TEST(AppendFrame, SendsWhatChangedInTheChosenEncoding) {
    // Six rows is the height of a sixel band too, so the smallest strip that can be redrawn is a
    // single row of cells.
    constexpr host::Size image_cell{4, 6};
    const Frame first{patterned_picture({0, 1, 2, 3}, 4), layout, image_cell};
    Frame second = first;
    second.picture.pixels[500] ^= 1;  // pixel (180, 1): dot (181, 2)
    Frame third = second;
    // 30000 = 93 * 320 + 240, so this is pixel (240, 93).
    third.picture.pixels[30000] ^= 1;  // far from pixel (180, 1): another cell
    const Frame resized{second.picture, wider_layout, image_cell};
    // The picture and layout of `second` with cells one pixel lower: the cell size alone must be
    // enough to force a whole redraw.
    const Frame smaller_cells{second.picture, layout, {4, 5}};

    const std::string sixel = encoded([&](std::string& out) {
        host::append_sixel(second.picture, layout, {0, 0, layout.width(), layout.height()}, out);
    });
    // Dot (181, 2) lies in column 181 / 4 = 45 of the first row of cells, which starts at dot 180.
    // Counted from 1, the cursor goes to row 1, column 46.
    const std::string sixel_row = encoded([&](std::string& out) {
        host::append_sixel(second.picture, layout, {180, 0, 4, 6}, out);
    });
    const std::string resized_sixel = encoded([&](std::string& out) {
        host::append_sixel(second.picture, wider_layout,
                           {0, 0, wider_layout.width(), wider_layout.height()}, out);
    });
    const std::string kitty =
        encoded([&](std::string& out) { host::append_kitty_image(second.picture, layout, out); });
    // Unlike sixel, an edit of a kitty image is not widened to cells: it covers just the changed
    // dot and needs no cursor position.
    const std::string kitty_dot = encoded([&](std::string& out) {
        host::append_kitty_area(second.picture, layout, {181, 2, 1, 1}, out);
    });
    // Two cells change here and one in `one_cell`. The difference matters below: with Sync::on the
    // two cells go between the synchronisation marks, the single one goes without them.
    const std::string changes = text_cells(CellKind::half_blocks, ColourDepth::direct,
                                           &first.picture, third.picture, layout);
    const std::string one_cell = text_cells(CellKind::half_blocks, ColourDepth::direct,
                                            &first.picture, second.picture, layout);
    // A null picture stands for nothing shown, so every cell is written. A new layout moves the
    // dots, so what the old one left cannot be kept.
    const std::string resized_half_blocks = text_cells(CellKind::half_blocks, ColourDepth::direct,
                                                       nullptr, second.picture, wider_layout);
    const std::string sextant_changes = text_cells(CellKind::sextants, ColourDepth::palette_256,
                                                   &first.picture, second.picture, sextant_layout);
    const std::string braille =
        text_cells(CellKind::braille, ColourDepth::direct, nullptr, second.picture, braille_layout);

    const Frame blank{host::Picture{}, layout, {1, 2}};
    Frame blank_in_red = blank;
    // Border and pixel value 0 take the same colour, so that one erase in that background can
    // paint the screen without writing cells. It still gets the marks, although no cell follows
    // it.
    blank_in_red.picture.colours[0] = blank_in_red.picture.border = 4;
    const std::string erase_in_red =
        text_cells(CellKind::half_blocks, ColourDepth::direct, &blank.picture, blank_in_red.picture,
                   layout, {}, host::Erase::in_background_colour);

    const Frame first_sextants{first.picture, sextant_layout, {2, 3}};
    const Frame second_sextants{second.picture, sextant_layout, {2, 3}};
    const Frame second_braille{second.picture, braille_layout, {2, 4}};
    constexpr ColourDepth direct = ColourDepth::direct;

    // `shown` is null where the terminal holds no frame yet. `next` refers to a frame above, so
    // the frames must outlive the table.
    struct Case {
        const char* name;
        FrameFormat format;
        const Frame* shown;
        const Frame& next;
        std::string bytes;
    };
    const Case cases[] = {
        {"sixel, whole at the top left corner",
         {Encoding::sixel, direct, Sync::off},
         nullptr,
         second,
         "\x1B[H" + sixel},
        {"sixel, the changed cell in place",
         {Encoding::sixel, direct, Sync::off},
         &first,
         second,
         "\x1B[1;46H" + sixel_row},
        {"sixel, synchronised",
         {Encoding::sixel, direct, Sync::on},
         nullptr,
         second,
         "\x1B[?2026h\x1B[H" + sixel + "\x1B[?2026l"},
        {"sixel after a change of layout, whole",
         {Encoding::sixel, direct, Sync::off},
         &second,
         resized,
         "\x1B[H" + resized_sixel},
        {"sixel after a change of cells, whole",
         {Encoding::sixel, direct, Sync::off},
         &first,
         smaller_cells,
         "\x1B[H" + sixel},
        {"kitty graphics, whole at the top left corner",
         {Encoding::kitty_graphics, direct, Sync::off},
         nullptr,
         second,
         "\x1B[H" + kitty},
        {"kitty graphics, the changed dot edited in place",
         {Encoding::kitty_graphics, direct, Sync::off},
         &first,
         second,
         kitty_dot},
        {"half blocks, the changes",
         {Encoding::half_blocks, direct, Sync::on},
         &first,
         third,
         "\x1B[?2026h" + changes + "\x1B[?2026l"},
        {"half blocks, one cell, shown whole without the marks",
         {Encoding::half_blocks, direct, Sync::on},
         &first,
         second,
         one_cell},
        {"half blocks, an erase in the new background alone, synchronised",
         {Encoding::half_blocks, direct, Sync::on, host::Erase::in_background_colour},
         &blank,
         blank_in_red,
         "\x1B[?2026h" + erase_in_red + "\x1B[?2026l"},
        {"half blocks after a change of layout, whole",
         {Encoding::half_blocks, direct, Sync::off},
         &second,
         resized,
         resized_half_blocks},
        {"sextants in the palette, the changes",
         {Encoding::sextants, ColourDepth::palette_256, Sync::off},
         &first_sextants,
         second_sextants,
         sextant_changes},
        {"braille, whole",
         {Encoding::braille, direct, Sync::off},
         nullptr,
         second_braille,
         braille},
        {"no change", {Encoding::sixel, direct, Sync::on}, &second, second, ""},
        {"no change in half blocks",
         {Encoding::half_blocks, direct, Sync::on},
         &second,
         second,
         ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The text already there must survive: append_frame adds to the string and does not
        // replace it. For an unchanged frame nothing is added, not even the marks.
        std::string bytes = "before";
        // append_frame takes the next frame as one it can write to, so each case works on a copy
        // and the frames shared by the table stay as they are.
        Frame next = row.next;
        host::append_frame(row.format, row.shown, next, bytes);
        EXPECT_EQ(bytes, "before" + row.bytes);
    }
}

// The cells of a frame start from the colours that the cells before left set.
TEST(AppendFrame, TextCellsStartFromTheColoursTheFrameBeforeLeftSet) {
    const FrameFormat format{Encoding::half_blocks, ColourDepth::direct, Sync::on};
    Frame first{patterned_picture({0, 1, 2, 3}, 4), layout, {1, 2}};
    std::string bytes;
    host::append_frame(format, nullptr, first, bytes);
    // Without this the comparison below would prove little: if no colours were recorded, starting
    // from them would be the same as starting from the defaults.
    EXPECT_NE(first.colours, host::TextColours{});
    Frame second = first;
    second.picture.pixels[500] ^= 1;
    bytes.clear();
    host::append_frame(format, &first, second, bytes);
    EXPECT_EQ(bytes, text_cells(CellKind::half_blocks, ColourDepth::direct, &first.picture,
                                second.picture, layout, first.colours));
    // A whole redraw does not build on the colours of the frame before: the expected cells start
    // from the default ones. The single cell changed above needed no marks, this redraw does.
    Frame resized{second.picture, wider_layout, {1, 2}};
    bytes.clear();
    host::append_frame(format, &second, resized, bytes);
    EXPECT_EQ(bytes, "\x1B[?2026h" +
                         text_cells(CellKind::half_blocks, ColourDepth::direct, nullptr,
                                    second.picture, wider_layout) +
                         "\x1B[?2026l");
}

// Konsole takes kitty graphics images but ignores edits of them: a change is a patch over the
// image, numbered from the last, until the most patches lie there and the image goes whole again.
TEST(AppendFrame, PatchesKittyGraphicsImagesWhereTheTerminalEditsNoFrames) {
    // Dot (101, 41) gives 101 / 8 = 12 remainder 5 and 41 / 17 = 2 remainder 7. The cursor goes to
    // row 3, column 13, counted from 1, and the remainders are the offset in the cell.
    constexpr host::Size cell{8, 17};
    constexpr FrameFormat patching{Encoding::kitty_graphics, ColourDepth::direct, Sync::off,
                                   host::Erase::in_default_colour, host::KittyChanges::patches};
    Frame shown{patterned_picture({0, 1, 2, 3}, 4), layout, cell};
    Frame changed = shown;
    changed.picture.pixels[40 * 320 + 100] ^= 1;  // dot (101, 41): cell 12 of row 2, at (5, 7)
    const std::string whole = encoded([&](std::string& out) {
        out += "\x1B[H";
        host::append_kitty_image(changed.picture, layout, out);
    });
    // The patch expected when `number` patches already lie on the image. The number goes into the
    // patch's id, so each new patch gets an id of its own and replaces no earlier one.
    const auto patch = [&](int number) {
        return encoded([&](std::string& out) {
            out += "\x1B[3;13H";
            host::append_kitty_patch(changed.picture, layout, {101, 41, 1, 1}, {5, 7}, number, out);
        });
    };
    // The count goes up by one with each patch, back to 0 when the image goes whole, and stays
    // where nothing changed.
    struct Case {
        const char* name;
        int patches_shown;
        const Frame& next;
        std::string bytes;
        int patches_after;
    };
    const Case cases[] = {
        {"the first patch", 0, changed, patch(0), 1},
        {"the next patch", 7, changed, patch(7), 8},
        {"the last patch", host::most_kitty_patches - 1, changed,
         patch(host::most_kitty_patches - 1), host::most_kitty_patches},
        {"the most patches lie there: whole again", host::most_kitty_patches, changed, whole, 0},
        {"no change keeps the patches", 5, shown, "", 5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The count to go on from is that of the frame shown. The last case's next frame is
        // `shown` itself, so the copy below must be taken after this line.
        shown.patches = row.patches_shown;
        Frame next = row.next;
        std::string bytes;
        host::append_frame(patching, &shown, next, bytes);
        EXPECT_EQ(bytes, row.bytes);
        EXPECT_EQ(next.patches, row.patches_after);
    }
    // The patch itself: a=T of RGB data under an id of its own, the image's id (1346719316) and
    // one more than its number, offset into its cell.
    EXPECT_TRUE(patch(3).find("a=T,f=24,o=z,s=1,v=1,i=1346719320,p=1,C=1,X=5,Y=7,") !=
                std::string::npos)
        << patch(3);
}

// A terminal may paint the last band of a sixel image whole, and Konsole drops an image whose
// cells later ones cover: an update is whole cells, its rows whole strips of rows of cells and
// of bands of six rows.
TEST(AppendFrame, RedrawsSixelChangesInWholeCellsAndStripsOfBands) {
    // 6x13-pixel cells, as xterm's fixed font: strips of 78 rows, six rows of cells and 13 bands.
    // The picture is 322x204 dots, pixel (x, y) at dot (x + 1, y + 2).
    constexpr host::Layout banded_layout{1, 1, 1, 2, 1, 2};
    // A strip must end on both a cell and a band: 78 is the least common multiple of 13 and 6.
    constexpr host::Size cell{6, 13};
    struct Case {
        const char* name;
        std::vector<host::Rectangle> pixels;
        const char* cursor;
        host::Rectangle area;
    };
    // Each area follows from the dots. Pixel (7, 90) is dot (8, 92): column 8 / 6 = 1 starts at
    // dot 6, strip 92 / 78 = 1 at dot 78, which is row 78 / 13 = 6 of the cells, so the cursor
    // goes to row 7, column 2. Pixel (319, 199) is dot (320, 201): its area starts at (318, 156),
    // and the picture's edges leave 322 - 318 = 4 by 204 - 156 = 48 dots.
    const Case cases[] = {
        {"a dot in the first strip", {{7, 1, 1, 1}}, "\x1B[1;2H", {6, 0, 6, 78}},
        {"a dot in the second strip", {{7, 90, 1, 1}}, "\x1B[7;2H", {6, 78, 6, 78}},
        {"dots across cells and strips",
         {{4, 74, 1, 1}, {12, 77, 1, 1}},
         "\x1B[1;1H",
         {0, 0, 18, 156}},
        {"the last cells, cut at the picture's edges",
         {{319, 199, 1, 1}},
         "\x1B[13;54H",
         {318, 156, 4, 48}},
    };
    const Frame first{patterned_picture({0, 1, 2, 3}, 4), banded_layout, cell};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Frame next = first;
        for (const host::Rectangle& pixel : row.pixels) {
            // Any number of pixels may change in a case; the area expected is the one that
            // encloses the cells and strips of them all.
            next.picture.pixels[static_cast<std::size_t>(pixel.y * 320 + pixel.x)] ^= 1;
        }
        std::string expected = row.cursor;
        host::append_sixel(next.picture, banded_layout, row.area, expected);
        std::string bytes;
        host::append_frame({Encoding::sixel, ColourDepth::direct, Sync::off}, &first, next, bytes);
        EXPECT_EQ(bytes, expected);
    }
}

TEST(ChangedDots, AreTheSmallestRectangleAroundTheDotsThatChanged) {
    // Pixels of 3x2 dots and borders of 5 and 4 dots: 320 * 3 + 10 = 970 by 200 * 2 + 8 = 408 dots
    // in all.
    constexpr host::Layout scaled{3, 2, 5, 4, 5, 4};
    struct Case {
        const char* name;
        std::function<void(host::Picture&)> change;
        host::Rectangle dots;
    };
    // Pixels (300, 10) and (20, 150) span columns 20 to 300 and rows 10 to 150, so 281x141 pixels,
    // scaled and moved by the border. A changed colour or border counts as a change of all dots.
    const Case cases[] = {
        {"nothing", [](host::Picture&) {}, {}},
        {"a pixel to a value of the same colour",
         [](host::Picture& p) { p.pixels[0] = 2; },
         {5, 4, 3, 2}},
        {"two pixels far apart",
         [](host::Picture& p) {
             p.pixels[10 * pc::surface_width + 300] ^= 1;
             p.pixels[150 * pc::surface_width + 20] ^= 1;
         },
         {5 + 20 * 3, 4 + 10 * 2, 281 * 3, 141 * 2}},
        {"a colour", [](host::Picture& p) { p.colours[3] = 9; }, {0, 0, 970, 408}},
        {"the border", [](host::Picture& p) { p.border = 9; }, {0, 0, 970, 408}},
    };
    host::Picture shown;
    // With four equal colours a pixel can change its value without changing its look. It is still
    // reported, because the values are compared and not the colours they stand for.
    shown.colours = {1, 1, 1, 1};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host::Picture next = shown;
        row.change(next);
        const host::Rectangle dots = host::changed_dots(shown, next, scaled);
        EXPECT_EQ(std::tie(dots.x, dots.y, dots.width, dots.height),
                  std::tie(row.dots.x, row.dots.y, row.dots.width, row.dots.height));
    }
}

}  // namespace
