#pragma once

#include <array>
#include <cstdint>

#include "app/pen_keys.hpp"

namespace app {

// What a key of the program does.
enum class Action : std::uint8_t { clear, move, quit, colour };

// A key of the program: its character, as the upper-cased key text reads, and what it does.
struct ProgramKey {
    char key;
    Action action;
    Direction direction = Direction::up;
    std::int16_t colour = 0;
};

// The keys and what each does; a pass finds its key by its character. Hosts read them too, to
// show them.
inline constexpr std::array<ProgramKey, 21> program_keys = {{
    {.key = ' ', .action = Action::clear},
    {.key = 'W', .action = Action::move, .direction = Direction::up},
    {.key = 'S', .action = Action::move, .direction = Direction::down},
    {.key = 'A', .action = Action::move, .direction = Direction::left},
    {.key = 'D', .action = Action::move, .direction = Direction::right},
    {.key = 'Q', .action = Action::quit},
    {.key = '0', .action = Action::colour, .colour = 0},
    {.key = '1', .action = Action::colour, .colour = 1},
    {.key = '2', .action = Action::colour, .colour = 2},
    {.key = '3', .action = Action::colour, .colour = 3},
    {.key = '4', .action = Action::colour, .colour = 4},
    {.key = '5', .action = Action::colour, .colour = 5},
    {.key = '6', .action = Action::colour, .colour = 6},
    {.key = '7', .action = Action::colour, .colour = 7},
    {.key = '8', .action = Action::colour, .colour = 8},
    {.key = '9', .action = Action::colour, .colour = 9},
    {.key = 'Y', .action = Action::colour, .colour = 10},
    {.key = 'U', .action = Action::colour, .colour = 11},
    {.key = 'I', .action = Action::colour, .colour = 12},
    {.key = 'O', .action = Action::colour, .colour = 13},
    {.key = 'P', .action = Action::colour, .colour = 14},
}};

}  // namespace app
