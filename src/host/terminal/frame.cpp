#include "host/terminal/frame.hpp"

#include <array>

#include "host/terminal/half_blocks.hpp"
#include "host/terminal/kitty_graphics.hpp"
#include "host/terminal/sixel.hpp"

namespace host {
namespace {

using Encoder = void (*)(const Picture&, const Layout&, std::string&);

// The encoder of each encoding that draws a whole picture, in the order of `Encoding`.
constexpr std::array<Encoder, 3> whole_picture_encoders = {
    append_sixel,
    append_kitty_image,
    append_half_blocks,
};

void append_changes(Encoding encoding, const Frame* shown, const Frame& next, std::string& out) {
    if (encoding == Encoding::half_blocks && shown && shown->layout == next.layout) {
        append_half_block_changes(shown->picture, next.picture, next.layout, out);
    } else {
        whole_picture_encoders[static_cast<std::size_t>(encoding)](next.picture, next.layout, out);
    }
}

}  // namespace

void append_frame(Encoding encoding, const Frame* shown, const Frame& next, Sync sync,
                  std::string& out) {
    if (shown && *shown == next) {
        return;
    }
    if (sync == Sync::on) {
        out += "\x1B[?2026h";
    }
    append_changes(encoding, shown, next, out);
    if (sync == Sync::on) {
        out += "\x1B[?2026l";
    }
}

}  // namespace host
