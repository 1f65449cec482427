/*
 * Runs short strings of drawing commands on a test screen and checks where the pen stops and which
 * pixels were marked. Most tests go through the fixture, which parses a string, draws it and then
 * reads the pen and the pixels back; the screen carries pen and picture from one run to the next,
 * so table tests clear it before each case. Malformed strings are checked for their error as well
 * as for what was drawn before it. The last test compares compiled commands with interpreted ones
 * over many pen positions, in graphics and in text mode.
 */
#include "draw/draw_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/runtime_error.hpp"
#include "support/drawing_outcome.hpp"
#include "support/graphics_screen.hpp"
#include "support/scripted_machine.hpp"

namespace {

using Position = scripted::Point;

// Holds a screen already in graphics mode with its pen at the centre, 160,100. Tests that do not
// place the pen or clear the screen first count on that start.
class DrawCommands : public testing::Test {
  protected:
    DrawCommands() { screen_.enter_graphics_mode(); }

    void run(const std::string& commands) {
        draw::draw_commands(screen_.screen, draw::parse(text::TextString{commands}));
    }
    Position pen() const { return {screen_.screen.pen().x, screen_.screen.pen().y}; }
    // Sets the pen directly, without a command, so a test can start off the screen. The casts
    // narrow to 16 bits, so callers pass values from -32768 to 32767.
    void place_pen(int x, int y) {
        screen_.screen.pen().x = static_cast<std::int16_t>(x);
        screen_.screen.pen().y = static_cast<std::int16_t>(y);
    }
    // Collects the marked pixels row by row from the top and left to right within a row. Expected
    // lists must keep that order, whatever order the pixels were drawn in: "u2" draws upwards from
    // y 100 but is listed as 98, 99, 100.
    std::vector<Position> marked() const {
        std::vector<Position> points;
        for (int y = 0; y < pc::surface_height; ++y) {
            for (int x = 0; x < pc::surface_width; ++x) {
                if (screen_.video.pixel(x, y) == 3) {
                    points.push_back({x, y});
                }
            }
        }
        return points;
    }

    support::TestScreen screen_;
};

// One string with the state expected after it: the pen, and the marked pixels in the order
// marked() gives them.
struct Case {
    const char* name;
    std::string commands;
    Position pen;
    std::vector<Position> marked;
};

TEST_F(DrawCommands, MovesAndMarksAsTheCommandsSay) {
    // A sign before the first number makes the whole move relative, even if the second has none:
    // "bm+1;,2" goes from 160,100 to 161,102. Without it both numbers are absolute, so "bm10,-20"
    // ends at y -20. Each minus flips the sign, hence "--1" is +1.
    const Case cases[] = {
        {"blind move up", "bm+0,-1", {160, 99}, {}},
        {"blind move down", "bm+0,+1", {160, 101}, {}},
        {"blind move left", "bm-1,0", {159, 100}, {}},
        {"blind move right", "bm+1,0", {161, 100}, {}},
        {"upper case", "BM+0,-1", {160, 99}, {}},
        {"blanks and tabs anywhere", " b\tm + 0 ,\t- 1 ", {160, 99}, {}},
        {"a closing semicolon", "bm+0,-1;", {160, 99}, {}},
        {"a semicolon ends the first number", "bm+1;,2", {161, 102}, {}},
        {"plus then minus is negative", "bm+-1,0", {159, 100}, {}},
        {"two minuses are positive", "bm--1,0", {161, 100}, {}},
        {"a lone sign is zero", "bm+,0", {160, 100}, {}},
        {"no sign first: absolute", "bm10,-20", {10, -20}, {}},
        {"a fifth digit as the last character", "bm+0,12345", {160, 12445}, {}},
        {"the pixel under the pen", "u0", {160, 100}, {{160, 100}}},
        {"marking twice", "u0u0", {160, 100}, {{160, 100}}},
        {"blind mark neither moves nor draws", "bu0", {160, 100}, {}},
        {"move and mark in one string", "bm+0,-1u0", {160, 99}, {{160, 99}}},
        {"U at the end counts 1", "u", {160, 99}, {{160, 99}, {160, 100}}},
        {"U before a letter counts 1", "ubm+0,0", {160, 99}, {{160, 99}, {160, 100}}},
        {"U with a count draws a column", "u2", {160, 98}, {{160, 98}, {160, 99}, {160, 100}}},
        {"a drawn move includes both ends",
         "m+2,0",
         {162, 100},
         {{160, 100}, {161, 100}, {162, 100}}},
        {"a drawn diagonal", "m-2,-2", {158, 98}, {{158, 98}, {159, 99}, {160, 100}}},
        {"the empty string", "", {160, 100}, {}},
        {"a trailing B is forgotten", "b", {160, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the pixels and puts the pen back at 160,100. Without this each case would start
        // where the one before it stopped.
        screen_.screen.clear_screen();
        run(c.commands);
        EXPECT_EQ(pen(), c.pen);
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(DrawCommands, ALineOfAnySlopeJoinsBothEndsWithOnePixelForEachStepOfItsLongerSide) {
    const Position offsets[] = {{2, 1}, {3, 2}, {4, 2}, {-1, 3}, {-7, -3}, {5, -9}, {1, 1}};
    for (const Position offset : offsets) {
        SCOPED_TRACE(offset);
        screen_.screen.clear_screen();
        // The first number needs an explicit sign to be relative. to_string writes the minus
        // itself but no plus, so the plus is added here; the second number follows the first and
        // needs none.
        run("m" + std::string(offset.x < 0 ? "" : "+") + std::to_string(offset.x) + "," +
            std::to_string(offset.y));
        const std::vector<Position> line = marked();
        // Both ends count, hence the added 1: the offset 5,-9 gives max(5, 9) + 1 = 10 pixels.
        EXPECT_EQ(line.size(),
                  static_cast<std::size_t>(std::max(std::abs(offset.x), std::abs(offset.y)) + 1));
        // The start is searched for because its place in the list depends on the slope: a line
        // going up has its end listed first.
        EXPECT_NE(std::find(line.begin(), line.end(), Position{160, 100}), line.end());
        EXPECT_NE(std::find(line.begin(), line.end(), Position{160 + offset.x, 100 + offset.y}),
                  line.end());
        EXPECT_EQ(pen(), (Position{160 + offset.x, 100 + offset.y}));
    }
}

TEST_F(DrawCommands, ANoPlotPrefixLastsOnlyWithinItsString) {
    run("b");
    run("u0");
    EXPECT_EQ(marked(), (std::vector<Position>{{160, 100}}));
}

// The three arrays go together by index: an edge pixel, the step that leaves the screen there and
// the step back. From 319,100 the pen goes to 320, where a mark shows nothing, and returns to 319.
// A pen held at the edge would come back to 318 instead.
TEST_F(DrawCommands, DrawsNothingOffTheScreenAndComesBackExactly) {
    const Position edges[] = {{319, 100}, {0, 100}, {160, 0}, {160, 199}};
    const char* outward[] = {"bm+1,0", "bm-1,0", "bm+0,-1", "bm+0,+1"};
    const char* inward[] = {"bm-1,0", "bm+1,0", "bm+0,+1", "bm+0,-1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(outward[i]);
        screen_.screen.clear_screen();
        place_pen(edges[i].x, edges[i].y);
        run(outward[i]);
        run("u0");
        EXPECT_EQ(marked(), std::vector<Position>{});
        run(inward[i]);
        run("u0");
        EXPECT_EQ(marked(), std::vector<Position>{edges[i]});
    }
}

// Pen positions wrap like 16-bit integers: 32767 + 1 becomes -32768. In the last case 99999 %
// 65536 is 34463, and adding 100 gives 34563, which wraps to -30973.
TEST_F(DrawCommands, CoordinatesWrapAtTheLimitsOfSixteenBits) {
    place_pen(32767, -32768);
    run("bm+1,-1");
    EXPECT_EQ(pen(), (Position{-32768, 32767}));
    run("bm-1,+1");
    EXPECT_EQ(pen(), (Position{32767, -32768}));
    place_pen(160, 100);
    run("bm+0,99999");
    EXPECT_EQ(pen(), (Position{160, static_cast<std::int16_t>(100 + 99999 % 65536)}));
}

// Four moves are needed because a number before the comma can have four digits at most. The pen
// goes from -30000 to -20001, -10002, -3 and 9996, so the last line is the one that crosses the
// screen and must fill the whole row.
TEST_F(DrawCommands, AClippedLineFarOffTheScreenMarksOnlyItsVisiblePart) {
    place_pen(-30000, 50);
    run("m+9999;,0");
    run("m+9999,0");
    run("m+9999,0");
    run("m+9999,0");
    EXPECT_EQ(pen(), (Position{9996, 50}));
    std::vector<Position> row;
    for (int x = 0; x < pc::surface_width; ++x) {
        row.push_back({x, 50});
    }
    EXPECT_EQ(marked(), row);
}

TEST_F(DrawCommands, AMalformedStringFailsAfterTheCommandsBeforeIt) {
    // The pen and the pixels show how far a string got. A move takes effect once both its numbers
    // are read, so "bm+1" leaves the pen at 160, while "bm+1,0m" has finished its first move and
    // leaves it at 161.
    const Case cases[] = {
        {"no command letter", "bm+1,0x", {161, 100}, {}},
        {"a comma where a command begins", "u0,", {160, 100}, {{160, 100}}},
        {"a semicolon where a command begins", ";", {160, 100}, {}},
        {"M at the end", "bm+1,0m", {161, 100}, {}},
        {"cut off before the comma", "bm+1", {160, 100}, {}},
        {"cut off after the comma", "bm+1,", {160, 100}, {}},
        {"cut off after a sign", "bm+1,0bm+", {161, 100}, {}},
        {"a sign after U at the end", "u-", {160, 100}, {}},
        {"a sign at the end of the string", "bm+0,-", {160, 100}, {}},
        {"no comma between the numbers", "bm+1 2", {160, 100}, {}},
        {"a fifth digit that is not last", "bm+12345,0", {160, 100}, {}},
        {"B before no command", "b?", {160, 100}, {}},
        {"a command this program never sends", "d2", {160, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_.screen.clear_screen();
        try {
            run(c.commands);
            // ADD_FAILURE does not leave the test, so the pen and the pixels are still checked
            // when no error came.
            ADD_FAILURE() << "no error";
        } catch (const screen::RuntimeError& error) {
            EXPECT_EQ(error.code, screen::illegal_function_call);
        }
        EXPECT_EQ(pen(), c.pen);
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(DrawCommands, AParsedStringRunAgainDoesWhatItDidTheFirstTimeWhereverThePenIs) {
    // Expected values are those after two runs without clearing between them. Relative moves add
    // up: "bm+0,-1u0" marks y 99 and then 98. An absolute move starts over, so "bm7,8m+1,0" draws
    // the same two pixels twice.
    const Case cases[] = {
        {"a blind move", "bm+1,0", {162, 100}, {}},
        {"a move and a mark", "bm+0,-1u0", {160, 98}, {{160, 98}, {160, 99}}},
        {"an absolute move and a drawn one", "bm7,8m+1,0", {8, 8}, {{7, 8}, {8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_.screen.clear_screen();
        const draw::ParsedCommands parsed = draw::parse(text::TextString{c.commands});
        draw::draw_commands(screen_.screen, parsed);
        draw::draw_commands(screen_.screen, parsed);
        EXPECT_EQ(pen(), c.pen);
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(DrawCommands, AMalformedStringRunAgainFailsAgainAfterTheSameCommandsNamingItsOwnCaller) {
    // Parsing happens outside the try block, so the error must come from drawing: parse() accepts
    // the bad "x" and the failure waits until the commands before it have run.
    const draw::ParsedCommands commands = draw::parse(text::TextString{"bm+1,0u0x"});
    const screen::CallSite first = screen::CallSite::current();
    // Differs from the first caller in its line, so an error that kept the caller of the first run
    // would be noticed in the second.
    const screen::CallSite second{first.line + 1, 7};
    for (const screen::CallSite caller : {first, second}) {
        SCOPED_TRACE(caller.line);
        screen_.screen.clear_screen();
        try {
            draw::draw_commands(screen_.screen, commands, caller);
            ADD_FAILURE() << "no error";
        } catch (const screen::RuntimeError& error) {
            EXPECT_EQ(error.caller.line, caller.line);
            EXPECT_EQ(error.caller.column, caller.column);
        }
        EXPECT_EQ(pen(), (Position{161, 100}));
        EXPECT_EQ(marked(), (std::vector<Position>{{161, 100}}));
    }
}

TEST(DrawCommandsInTextMode, FailWithoutReadingACharacterAndNameTheCaller) {
    support::TestScreen screen;
    // The 2 is the distance from this line to the draw_commands call, whose default caller is its
    // own position. A line added or removed between them must change the number.
    const auto line = screen::CallSite::current().line + 2;
    try {
        draw::draw_commands(screen.screen, draw::parse(text::TextString{"u0"}));
        ADD_FAILURE() << "no error";
    } catch (const screen::RuntimeError& error) {
        EXPECT_EQ(error.code, screen::illegal_function_call);
        EXPECT_EQ(error.caller.line, line);
    }
    EXPECT_TRUE(screen.screen.is_used());
    EXPECT_EQ(screen.screen.pen().x, 0);
}

// Pens in the middle, on and just off the edges of the screen, and at and next to the ends of
// 16-bit space, where a shifted line's end would wrap round.
constexpr std::int16_t pen_coordinates[] = {-32768, -32767, -1,  0,     100,  199,
                                            200,    319,    320, 32766, 32767};

// Parses each string in order. Malformed ones may be among them, since their error appears at
// drawing.
std::vector<draw::ParsedCommands> parsed(const std::vector<std::string>& strings) {
    std::vector<draw::ParsedCommands> commands;
    for (const std::string& string : strings) {
        commands.push_back(draw::parse(text::TextString{string}));
    }
    return commands;
}

// Each list of strings is run from 11 x 11 pens in both modes, 242 starts in all, and must have an
// outcome equal to the interpreter's. Some lists have a malformed string before a good one, such
// as "bm+1,0u1x" before "u0", to compare what happens around a failure.
TEST(CompiledCommands, DoWhatTheInterpreterDoesWithTheirStringsFromEveryPen) {
    const std::vector<std::vector<std::string>> cases = {
        {"bm+0,-1", "u0"},
        {"bm+0,+1", "u0"},
        {"bm-1,0", "u0"},
        {"bm+1,0", "u0"},
        {"u0u0"},
        {"m+2,0", "m-2,-2u3"},
        {"bm+5,5m-10,+3", "bm-1,-1", "m+0,0"},
        {"m+320,+200"},
        {"bm+32767,0u0", "bm+1,0u0"},
        {"m-30000,+2"},
        {"bm+20000,0m+20000,0"},
        {"m+1,0x", "u0"},
        {"u0", "bm+1,0u1x", "u0"},
        {"bm7,8m+1,0"},
        {"m+1,1", "m100,100"},
        {""},
    };
    const screen::CallSite caller{12, 34};
    for (const auto& strings : cases) {
        SCOPED_TRACE(testing::PrintToString(strings));
        const std::vector<draw::ParsedCommands> commands = parsed(strings);
        // Compiled once and used for every start, so the result must not depend on one pen or
        // mode.
        const draw::CompiledCommands compiled(commands);
        for (const std::int16_t x : pen_coordinates) {
            for (const std::int16_t y : pen_coordinates) {
                for (const bool is_graphics : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "pen " << x << "," << y
                                                    << (is_graphics ? "" : " in text mode"));
                    const support::DrawingStart start{x, y, is_graphics};
                    // EXPECT_TRUE prints neither outcome, so the traces above are what identifies
                    // a failing start.
                    EXPECT_TRUE(support::compiled(start, compiled, caller) ==
                                support::interpreted(start, commands, caller));
                }
            }
        }
    }
}

}  // namespace
