#include "app/pen_keys.hpp"

#include <string_view>

namespace app {
namespace {

struct PenMove {
    Direction direction;
    std::string_view commands;
};

// The blind one-pixel move relative to the pen in each direction, in the order of `Direction`.
constexpr std::array<PenMove, 4> pen_moves = {{
    {Direction::up, "bm+0,-1"},
    {Direction::down, "bm+0,+1"},
    {Direction::left, "bm-1,0"},
    {Direction::right, "bm+1,0"},
}};

// Each move stands at its direction's index, and every direction has its move: -Wswitch names a
// direction added to `Direction` until it is listed here, and then this fails until its move is in
// its place.
static_assert(
    [] {
        const auto is_direction = [](Direction direction) {
            switch (direction) {
                case Direction::up:
                case Direction::down:
                case Direction::left:
                case Direction::right:
                    return true;
            }
            return false;
        };
        for (std::size_t index = 0; index <= 0xFF; ++index) {
            const auto direction = static_cast<Direction>(index);
            const bool has_move =
                index < pen_moves.size() && pen_moves[index].direction == direction;
            if (has_move != is_direction(direction)) {
                return false;
            }
        }
        return true;
    }(),
    "pen_moves holds every direction's move, each at its direction's index");

}  // namespace

std::array<draw::ParsedCommands, 4> PenKeys::parsed_moves() {
    std::array<draw::ParsedCommands, pen_moves.size()> moves;
    for (std::size_t index = 0; index < pen_moves.size(); ++index) {
        moves[index] = draw::parse(text::TextString{pen_moves[index].commands});
    }
    return moves;
}

void PenKeys::move(screen::Screen& screen, Direction direction) const {
    draw::draw_commands(screen, moves_[static_cast<std::size_t>(direction)]);
    draw::draw_commands(screen, pen_stroke_);
}

}  // namespace app
