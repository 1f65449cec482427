#pragma once

#include <array>

#include "draw/draw_commands.hpp"
#include "screen/screen.hpp"
#include "text/text_string.hpp"

namespace app {

enum class Direction : std::uint8_t { up, down, left, right };

// The pen keys: each moves the pen one pixel without drawing, then marks the pixel under it, so
// that every keystroke leaves one dot at the pen's new position. Their draw-command strings never
// change, so each key's pair is interpreted once, when the pen keys are made, into what it does.
class PenKeys {
  public:
    void move(screen::Screen& screen, Direction direction) const {
        keys_[static_cast<std::size_t>(direction)].run(screen);
    }

  private:
    // Each direction's blind one-pixel move relative to the pen, then the pen stroke, in the
    // order of `Direction`.
    static std::array<draw::CompiledCommands, 4> compiled_keys();

    std::array<draw::CompiledCommands, 4> keys_ = compiled_keys();
};

}  // namespace app
