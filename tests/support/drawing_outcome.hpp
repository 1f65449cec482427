#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/draw_commands.hpp"
#include "screen/runtime_error.hpp"
#include "support/graphics_screen.hpp"

namespace support {

// All that running draw commands leaves behind that anyone could see or meet later: the pen, the
// surface and its drawn area, how many changes the display counted, whether the screen counts as
// used, and the error that ended the run, if any, with the call it names.
struct DrawingOutcome {
    std::int16_t pen_x;
    std::int16_t pen_y;
    std::uint8_t pen_colour;
    std::vector<std::uint8_t> surface;
    pc::SurfaceArea drawn;
    std::uint32_t revision;
    bool is_used;
    std::optional<std::uint16_t> error;
    std::uint_least32_t error_line;
    std::uint_least32_t error_column;

    friend bool operator==(const DrawingOutcome&, const DrawingOutcome&) = default;
};

// Where a drawing run starts: the pen anywhere in 16-bit space, on a screen in the graphics mode
// or still in the console's text mode.
struct DrawingStart {
    std::int16_t pen_x;
    std::int16_t pen_y;
    bool is_graphics = true;
};

// What `draw(screen)` leaves on a fresh screen from `start`.
template <typename Draw>
DrawingOutcome outcome_of(DrawingStart start, Draw draw) {
    TestScreen screen;
    if (start.is_graphics) {
        screen.enter_graphics_mode();
    }
    screen.screen.pen().x = start.pen_x;
    screen.screen.pen().y = start.pen_y;
    std::optional<screen::RuntimeError> error;
    try {
        draw(screen.screen);
    } catch (const screen::RuntimeError& raised) {
        error = raised;
    }
    const screen::Pen& pen = screen.screen.pen();
    const auto surface = screen.video.surface();
    return {pen.x,
            pen.y,
            pen.colour,
            {surface.begin(), surface.end()},
            screen.video.drawn_area(),
            screen.video.revision(),
            screen.screen.is_used(),
            error ? std::optional(error->code) : std::nullopt,
            error ? error->caller.line : 0,
            error ? error->caller.column : 0};
}

// What the interpreter does with `strings` run one after another, and what their compiled form
// does, both naming `caller`, from `start`.
inline DrawingOutcome interpreted(DrawingStart start, std::span<const draw::ParsedCommands> strings,
                                  screen::CallSite caller) {
    return outcome_of(start, [&](screen::Screen& screen) {
        for (const draw::ParsedCommands& string : strings) {
            draw::draw_commands(screen, string, caller);
        }
    });
}
inline DrawingOutcome compiled(DrawingStart start, const draw::CompiledCommands& commands,
                               screen::CallSite caller) {
    return outcome_of(start, [&](screen::Screen& screen) { commands.run(screen, caller); });
}

}  // namespace support
