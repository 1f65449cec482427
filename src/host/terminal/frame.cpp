/*
 * Turns the step from the frame on screen to the next one into terminal output, choosing the
 * writer by the format's encoding and appending to the caller's string.
 */
#include "host/terminal/frame.hpp"

#include "host/terminal/kitty_graphics.hpp"
#include "host/terminal/sixel.hpp"

namespace host {
namespace {

void append_changes(const FrameFormat& format, const Frame* shown, const Frame& next,
                    std::string& out) {
    // Only text cells can build on the shown picture, and only if its layout is the same; sixel
    // and kitty images are written from `next` alone.
    if (const std::optional<CellKind> kind = cell_kind_of(format.encoding)) {
        const bool has_same_layout = shown && shown->layout == next.layout;
        append_text_cells(*kind, format.depth, format.erase,
                          has_same_layout ? &shown->picture : nullptr, next.picture, next.layout,
                          out);
    } else if (format.encoding == Encoding::sixel) {
        append_sixel(next.picture, next.layout, out);
    } else {
        append_kitty_image(next.picture, next.layout, out);
    }
}

}  // namespace

std::optional<CellKind> cell_kind_of(Encoding encoding) {
    switch (encoding) {
        case Encoding::half_blocks:
            return CellKind::half_blocks;
        case Encoding::sextants:
            return CellKind::sextants;
        case Encoding::braille:
            return CellKind::braille;
        case Encoding::sixel:
        case Encoding::kitty_graphics:
            break;
    }
    // No cell kind means an image encoding; `append_changes` treats any but sixel as kitty
    // graphics.
    return std::nullopt;
}

void append_frame(const FrameFormat& format, const Frame* shown, const Frame& next,
                  std::string& out) {
    // An unchanged frame adds nothing, not even the synchronized update marks; a null `shown`
    // always writes.
    if (shown && *shown == next) {
        return;
    }
    if (format.sync == Sync::on) {
        out += begin_synchronized_update;
    }
    append_changes(format, shown, next, out);
    if (format.sync == Sync::on) {
        out += end_synchronized_update;
    }
}

}  // namespace host
