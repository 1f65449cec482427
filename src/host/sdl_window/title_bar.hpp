#pragma once

#include <cstdint>

#include "host/picture/painter.hpp"

namespace host::sdl_window {

// The window's own title bar, where the compositor draws none (weston, GNOME): a plain bar across
// the top of the window with a close box at its right end, without text, and in colours that no
// picture has, so that it never passes for part of the picture. A press on the bar moves the
// window; a click on the box closes it.
namespace title_bar {

// Its height and the close box's side, in the compositor's coordinates.
inline constexpr int height = 24;

enum class Part { outside, bar, close_box };

// The part at (`x`, `y`) of a window `width` wide, in the compositor's coordinates.
Part part_at(double x, double y, int width);

// Paints the bar onto `canvas`, the top `height` * `scale` rows of the window's buffer.
void paint(Canvas canvas, int scale);

}  // namespace title_bar
}  // namespace host::sdl_window
