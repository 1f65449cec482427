#include <gtest/gtest.h>

#include <string>

#include "host/terminal/frame.hpp"
#include "host/terminal/kitty_graphics.hpp"
#include "host/terminal/sixel.hpp"
#include "host/terminal/text_cells.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::CellKind;
using host::ColourDepth;
using host::Encoding;
using host::Frame;
using host::FrameFormat;
using host::Sync;
using terminal_test::patterned_picture;

constexpr host::Layout layout{1, 1, 1, 1, 1, 1};
constexpr host::Layout wider_layout{1, 1, 2, 1, 2, 1};
constexpr host::Layout sextant_layout{1, 1, 2, 3, 2, 4};
constexpr host::Layout braille_layout{1, 1, 2, 4, 2, 4};

template <typename Encode>
std::string encoded(Encode encode) {
    std::string bytes;
    encode(bytes);
    return bytes;
}

std::string text_cells(CellKind kind, ColourDepth depth, const host::Picture* shown,
                       const host::Picture& next, const host::Layout& cells_layout) {
    std::string bytes;
    host::append_text_cells(kind, depth, host::Erase::in_default_colour, shown, next, cells_layout,
                            bytes);
    return bytes;
}

TEST(AppendFrame, SendsWhatChangedInTheChosenEncoding) {
    const Frame first{patterned_picture({0, 1, 2, 3}, 4), layout};
    Frame second = first;
    second.picture.pixels[500] ^= 1;
    const Frame resized{second.picture, wider_layout};

    const std::string sixel =
        encoded([&](std::string& out) { host::append_sixel(second.picture, layout, out); });
    const std::string kitty =
        encoded([&](std::string& out) { host::append_kitty_image(second.picture, layout, out); });
    const std::string changes = text_cells(CellKind::half_blocks, ColourDepth::direct,
                                           &first.picture, second.picture, layout);
    const std::string resized_half_blocks = text_cells(CellKind::half_blocks, ColourDepth::direct,
                                                       nullptr, second.picture, wider_layout);
    const std::string sextant_changes = text_cells(CellKind::sextants, ColourDepth::palette_256,
                                                   &first.picture, second.picture, sextant_layout);
    const std::string braille =
        text_cells(CellKind::braille, ColourDepth::direct, nullptr, second.picture, braille_layout);

    const Frame first_sextants{first.picture, sextant_layout};
    const Frame second_sextants{second.picture, sextant_layout};
    const Frame second_braille{second.picture, braille_layout};
    constexpr ColourDepth direct = ColourDepth::direct;

    struct Case {
        const char* name;
        FrameFormat format;
        const Frame* shown;
        const Frame& next;
        std::string bytes;
    };
    const Case cases[] = {
        {"sixel, whole", {Encoding::sixel, direct, Sync::off}, &first, second, sixel},
        {"sixel, synchronised",
         {Encoding::sixel, direct, Sync::on},
         nullptr,
         second,
         "\x1B[?2026h" + sixel + "\x1B[?2026l"},
        {"kitty graphics, whole",
         {Encoding::kitty_graphics, direct, Sync::off},
         &first,
         second,
         kitty},
        {"half blocks, the changes",
         {Encoding::half_blocks, direct, Sync::on},
         &first,
         second,
         "\x1B[?2026h" + changes + "\x1B[?2026l"},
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
        std::string bytes = "before";
        host::append_frame(row.format, row.shown, row.next, bytes);
        EXPECT_EQ(bytes, "before" + row.bytes);
    }
}

}  // namespace
