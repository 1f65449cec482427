#include <gtest/gtest.h>

#include <string>

#include "host/terminal/frame.hpp"
#include "host/terminal/half_blocks.hpp"
#include "host/terminal/kitty_graphics.hpp"
#include "host/terminal/sixel.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::Encoding;
using host::Frame;
using host::Sync;
using terminal_test::patterned_picture;

constexpr host::Layout layout{1, 1, 1, 1, 1, 1};
constexpr host::Layout wider_layout{1, 1, 2, 1, 2, 1};

template <typename Encode>
std::string encoded(Encode encode) {
    std::string bytes;
    encode(bytes);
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
    const std::string changes = encoded([&](std::string& out) {
        host::append_half_block_changes(first.picture, second.picture, layout, out);
    });
    const std::string resized_half_blocks = encoded(
        [&](std::string& out) { host::append_half_blocks(second.picture, wider_layout, out); });

    struct Case {
        const char* name;
        Encoding encoding;
        const Frame* shown;
        const Frame& next;
        Sync sync;
        std::string bytes;
    };
    const Case cases[] = {
        {"sixel, whole", Encoding::sixel, &first, second, Sync::off, sixel},
        {"sixel, synchronised", Encoding::sixel, nullptr, second, Sync::on,
         "\x1B[?2026h" + sixel + "\x1B[?2026l"},
        {"kitty graphics, whole", Encoding::kitty_graphics, &first, second, Sync::off, kitty},
        {"half blocks, the changes", Encoding::half_blocks, &first, second, Sync::on,
         "\x1B[?2026h" + changes + "\x1B[?2026l"},
        {"half blocks after a change of layout, whole", Encoding::half_blocks, &second, resized,
         Sync::off, resized_half_blocks},
        {"no change", Encoding::sixel, &second, second, Sync::on, ""},
        {"no change in half blocks", Encoding::half_blocks, &second, second, Sync::on, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string bytes = "before";
        host::append_frame(row.encoding, row.shown, row.next, row.sync, bytes);
        EXPECT_EQ(bytes, "before" + row.bytes);
    }
}

}  // namespace
