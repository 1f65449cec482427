#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/layout.hpp"
#include "host/terminal/picture.hpp"
#include "host/terminal/text_cells.hpp"

namespace host {

// The ways a terminal can show the picture: as an image, or with text cells.
enum class Encoding : std::uint8_t { sixel, kitty_graphics, half_blocks, sextants, braille };

// The kind of text cell of `encoding`; none for an image.
std::optional<CellKind> cell_kind_of(Encoding encoding);

// Whether a frame is wrapped in synchronised output, so that the terminal shows it whole.
enum class Sync : bool { off, on };
inline constexpr std::string_view begin_synchronized_update = "\x1B[?2026h";
inline constexpr std::string_view end_synchronized_update = "\x1B[?2026l";

// How frames are written to a terminal.
struct FrameFormat {
    Encoding encoding;
    ColourDepth depth;
    Sync sync;
    Erase erase = Erase::in_default_colour;
};

// A picture in the layout it takes on the terminal, which fills the terminal from its top left
// corner, and the dots of one of the terminal's cells.
struct Frame {
    Picture picture;
    Layout layout;
    Size cell;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Appends the bytes that turn what the terminal shows, `shown` (null when not known), into
// `next`: nothing when the two are the same; in the same layout and cells only what changed (the
// text cells that changed; the rows of cells that changed of a sixel image, redrawn in place; the
// rectangle that changed of a kitty graphics image, edited in place); otherwise, and when all of
// the picture changed, the whole of `next`, an image placed at the top left corner.
void append_frame(const FrameFormat& format, const Frame* shown, const Frame& next,
                  std::string& out);

}  // namespace host
