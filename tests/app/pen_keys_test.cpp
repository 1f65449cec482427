// The pen keys against the interpreter running each key's draw-command strings.
#include "app/pen_keys.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "support/drawing_outcome.hpp"

namespace {

struct KeyStrings {
    app::Direction direction;
    std::string_view move;
};

// Each key's blind one-pixel move; every key then marks the pixel under the pen.
constexpr KeyStrings keys[] = {
    {app::Direction::up, "bm+0,-1"},
    {app::Direction::down, "bm+0,+1"},
    {app::Direction::left, "bm-1,0"},
    {app::Direction::right, "bm+1,0"},
};
constexpr std::string_view pen_stroke = "u0";

// Pens on and next to the edges of the screen and the ends of 16-bit space, where the pen
// wraps round.
constexpr std::int16_t pen_coordinates[] = {-32768, -32767, -1,  0,   1,   160,   198,
                                            199,    200,    318, 319, 320, 32766, 32767};

TEST(PenKeys, EveryKeyDoesWhatTheInterpreterDoesWithItsStringsFromEveryPen) {
    const app::PenKeys pen_keys;
    // The call that a failure names is the pen keys' own; compared apart from it.
    const screen::CallSite no_call{};
    for (const KeyStrings& key : keys) {
        const draw::ParsedCommands strings[] = {draw::parse(text::TextString{key.move}),
                                                draw::parse(text::TextString{pen_stroke})};
        for (const std::int16_t x : pen_coordinates) {
            for (const std::int16_t y : pen_coordinates) {
                for (const bool is_graphics : {true, false}) {
                    SCOPED_TRACE(testing::Message() << key.move << " from " << x << "," << y
                                                    << (is_graphics ? "" : " in text mode"));
                    const support::DrawingStart start{x, y, is_graphics};
                    support::DrawingOutcome moved = support::outcome_of(
                        start,
                        [&](screen::Screen& screen) { pen_keys.move(screen, key.direction); });
                    moved.error_line = moved.error_column = 0;
                    EXPECT_TRUE(moved == support::interpreted(start, strings, no_call));
                }
            }
        }
    }
}

}  // namespace
