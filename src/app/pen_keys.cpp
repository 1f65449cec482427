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

std::array<draw::CompiledCommands, 4> PenKeys::compiled_keys() {
    // A line of length 0 from the pen: the single pixel under it.
    const draw::ParsedCommands pen_stroke = draw::parse(text::TextString{"u0"});
    const auto compiled = [&](std::size_t index) {
        const draw::ParsedCommands strings[] = {
            draw::parse(text::TextString{pen_moves[index].commands}), pen_stroke};
        return draw::CompiledCommands(strings);
    };
    return {compiled(0), compiled(1), compiled(2), compiled(3)};
}

}  // namespace app
