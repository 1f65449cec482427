#pragma once

#include <array>

#include "screen/screen.hpp"
#include "text/text_string.hpp"

namespace app {

enum class Direction : std::uint8_t { up, down, left, right };

// The pen keys: each moves the pen one pixel without drawing, then marks the pixel under it, so
// that every keystroke leaves one dot at the pen's new position.
class PenKeys {
  public:
    void move(screen::Screen& screen, Direction direction) const;

  private:
    // A line of length 0 from the pen: the single pixel under it.
    text::TextString pen_stroke_{"u0"};
    // Blind one-pixel moves relative to the pen, in the order of `Direction`.
    std::array<text::TextString, 4> moves_{text::TextString{"bm+0,-1"}, text::TextString{"bm+0,+1"},
                                           text::TextString{"bm-1,0"}, text::TextString{"bm+1,0"}};
};

}  // namespace app
