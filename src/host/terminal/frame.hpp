#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/layout.hpp"
#include "host/terminal/picture.hpp"

namespace host {

// The ways a terminal can show the picture.
enum class Encoding : std::uint8_t { sixel, kitty_graphics, half_blocks };

// Whether a frame is wrapped in synchronised output, so that the terminal shows it whole.
enum class Sync : bool { off, on };

// A picture in the layout it takes on the terminal.
struct Frame {
    Picture picture;
    Layout layout;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Appends the bytes that turn what the terminal shows, `shown` (null when not known), into
// `next`: nothing when the two are the same; with half blocks in the same layout only the
// cells that changed; otherwise the whole of `next`.
void append_frame(Encoding encoding, const Frame* shown, const Frame& next, Sync sync,
                  std::string& out);

}  // namespace host
