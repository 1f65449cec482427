#include "app/pen_keys.hpp"

namespace app {

void PenKeys::move(screen::Screen& screen, Direction direction) const {
    draw::draw_commands(screen, moves_[static_cast<std::size_t>(direction)]);
    draw::draw_commands(screen, pen_stroke_);
}

}  // namespace app
