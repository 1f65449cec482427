#pragma once

#include <array>

#include "draw/draw_commands.hpp"
#include "screen/screen.hpp"
#include "text/text_string.hpp"

namespace app {

enum class Direction : std::uint8_t { up, down, left, right };

// The pen keys: each moves the pen one pixel without drawing, then marks the pixel under it, so
// that every keystroke leaves one dot at the pen's new position. Their draw-command strings never
// change, so each is parsed once, when the pen keys are made, and run parsed on every key.
class PenKeys {
  public:
    void move(screen::Screen& screen, Direction direction) const;

  private:
    // Blind one-pixel moves relative to the pen, in the order of `Direction`.
    static std::array<draw::ParsedCommands, 4> parsed_moves();

    // A line of length 0 from the pen: the single pixel under it.
    draw::ParsedCommands pen_stroke_ = draw::parse(text::TextString{"u0"});
    std::array<draw::ParsedCommands, 4> moves_ = parsed_moves();
};

}  // namespace app
