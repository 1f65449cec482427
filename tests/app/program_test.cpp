// The whole program on the PC layer, driven by a scripted host under both display classes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_machine.hpp"

namespace {

using scripted::Point;
using scripted::typed;

// Runs the program on a scripted machine and checks what it leaves behind: pixels, colours,
// console output, video mode, text cursor, break checking and exit status. A test fills in a Setup
// with a display and its keys or redirected input, builds a Machine from it, calls run_program and
// then queries the machine. The ProgramOn tests run once on a display with palette registers and
// once on one with colour select. The remaining tests choose their own displays, to compare dot
// colours and to provoke the error report where the graphics mode is not to be had.
constexpr pc::VideoHardware vga{pc::Adapter::vga, pc::Monitor::colour};
// The second display class, on which the brightness of the dots depends on the background colour
// chosen; ProgramColours holds the two side by side.
constexpr pc::VideoHardware cga{pc::Adapter::colour_graphics, pc::Monitor::colour};

// The report names the start-up's call of the graphics mode, the one call that fails, at an address
// that no other change to the program moves.
constexpr std::string_view report_line =
    "Illegal function call in module PENTRAIL at address 0051:001C";

// Each keystroke typed while the program waits for the previous one to be taken.
std::vector<std::vector<pc::Keystroke>> one_at_a_time(const std::vector<pc::Keystroke>& keys) {
    std::vector<std::vector<pc::Keystroke>> batches;
    for (const pc::Keystroke key : keys) {
        // A batch of one keeps long scripts clear of the fifteen-keystroke limit of the buffer:
        // 160 times "d" becomes 160 batches, and none is dropped.
        batches.push_back({key});
    }
    return batches;
}

// The left side is taken by value, so a chain such as typed("d") + ignored + typed("xe!d") grows a
// copy and leaves `ignored` as it was.
std::vector<pc::Keystroke> operator+(std::vector<pc::Keystroke> a,
                                     const std::vector<pc::Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both ends are included: 161 to 319 gives 159 dots. A first column past the last gives an empty
// list.
std::vector<Point> row_of_dots(int first_x, int last_x, int y) {
    std::vector<Point> dots;
    for (int x = first_x; x <= last_x; ++x) {
        dots.push_back({x, y});
    }
    return dots;
}

// Runs from top to bottom even for a line drawn upwards, because the lists are compared in order
// and the expected pixels are written row by row: "www" marks rows 99, 98, 97 and is expected as
// 97, 98, 99.
std::vector<Point> column_of_dots(int x, int first_y, int last_y) {
    std::vector<Point> dots;
    for (int y = first_y; y <= last_y; ++y) {
        dots.push_back({x, y});
    }
    return dots;
}

// Derives the equipment byte and the starting text mode from the display, so that the three agree.
// A test that needs another starting mode overwrites it afterwards.
scripted::Machine::Setup setup_with(pc::VideoHardware display) {
    scripted::Machine::Setup setup;
    setup.video.hardware = display;
    setup.video.equipment_byte = pc::equipment_byte_of(display);
    // A monochrome monitor is enough by itself: a VGA with one starts in the monochrome text mode
    // too. The monochrome and Hercules adapters do so whatever their monitor.
    setup.video.video_mode = display.monitor == pc::Monitor::monochrome ||
                                     display.adapter == pc::Adapter::monochrome ||
                                     display.adapter == pc::Adapter::hercules
                                 ? pc::monochrome_text_mode
                                 : pc::colour_text_80_mode;
    return setup;
}

// Gives each test a fresh setup for the display it is run with, which the test may then change
// freely.
class ProgramOn : public testing::TestWithParam<pc::VideoHardware> {
  protected:
    scripted::Machine::Setup setup() const { return setup_with(GetParam()); }
};

// A script typed on a fresh machine and the pixels it must leave marked, listed row by row and
// from left to right within a row.
struct DrawingScenario {
    const char* name;
    std::vector<pc::Keystroke> keys;
    std::vector<Point> dots;
    Point pen;
};

TEST_P(ProgramOn, DrawsWithThePenKeysAndIgnoresOtherKeys) {
    // Holds near misses such as alt_w and ctrl_w beside the drawing key "w". They are typed
    // between two "d" strokes, so a stray move or dot would spoil the expected pair 161 and 162.
    const std::vector<pc::Keystroke> ignored = {
        scripted::up_arrow,       scripted::keypad_up, scripted::f1,     scripted::alt_w,
        scripted::alt_enter,      scripted::enter,     scripted::escape, scripted::tab,
        scripted::backspace,      scripted::ctrl_c,    scripted::ctrl_w, pc::ctrl_break,
        pc::Keystroke::of(0, 253)};
    // The pen starts at (160, 100), and a key moves it before marking, so "d" marks column 161 and
    // leaves the centre blank. Off the right edge, 160 strokes lead from column 160 to 320, one
    // past the last, and "a" returns to 319. The long walk goes 160 left and 100 up to the top
    // left corner, then 319 right, 199 down and 319 left, stepping over an edge at the corners;
    // after the space just the dot of the final "d" may remain.
    const DrawingScenario scenarios[] = {
        {"no key: a blank picture, pen at home", {}, {}, {160, 100}},
        {"d leaves the first dot right of the centre", typed("d"), {{161, 100}}, {161, 100}},
        {"w w w draw a line upwards", typed("www"), column_of_dots(160, 97, 99), {160, 97}},
        {"d then a come back onto the centre", typed("da"), {{160, 100}, {161, 100}}, {160, 100}},
        {"lower case keys draw",
         typed("wasd"),
         {{159, 99}, {160, 99}, {159, 100}, {160, 100}},
         {160, 100}},
        {"upper case keys draw alike",
         typed("WASD"),
         {{159, 99}, {160, 99}, {159, 100}, {160, 100}},
         {160, 100}},
        {"space clears and brings the pen home", typed("sss d"), {{161, 100}}, {161, 100}},
        {"ignored keys change nothing",
         typed("d") + ignored + typed("xe!d"),
         {{161, 100}, {162, 100}},
         {162, 100}},
        {"off the right edge draws nothing and comes back",
         typed(std::string(160, 'd') + "a"),
         row_of_dots(161, 319, 100),
         {319, 100}},
        {"off the top edge draws nothing and comes back",
         typed(std::string(102, 'w') + "s"),
         column_of_dots(160, 0, 99),
         {160, 0}},
        {"space clears dots in every corner, drawn on the way off every edge and back",
         typed(std::string(160, 'a') + std::string(100, 'w') + "ad" + std::string(319, 'd') + "da" +
               std::string(199, 's') + "sw" + std::string(319, 'a') + "as" + " d"),
         {{161, 100}},
         {161, 100}},
        {"space on a blank picture, twice, then a dot", typed("  d"), {{161, 100}}, {161, 100}},
    };
    for (const DrawingScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The local variable hides the fixture's function of the same name from its own
        // initializer on, hence `this->`.
        scripted::Machine::Setup setup = this->setup();
        setup.key_batches = one_at_a_time(scenario.keys);
        scripted::Machine machine(setup);
        machine.run_program();

        // The script holds no quit key, so running out of keys must leave the program running; the
        // break keys among the ignored ones must not end it either.
        EXPECT_TRUE(machine.is_still_running());
        EXPECT_EQ(machine.marked_pixels(), scenario.dots);
        for (const Point dot : scenario.dots) {
            EXPECT_EQ(machine.video().pixel(dot.x, dot.y), 3);
        }
        // Without a colour key typed, both display classes show a black background and border with
        // bright white dots, colour 15.
        EXPECT_EQ(machine.video().shown_colour(0), 0);
        EXPECT_EQ(machine.video().border_colour(), 0);
        EXPECT_EQ(machine.video().shown_colour(3), 15);
        EXPECT_EQ(machine.console_output(), "");
        EXPECT_FALSE(machine.break_checking_while_running());
    }
}

TEST_P(ProgramOn, KeysTypedAheadAreTakenInOrderUntilTheBufferIsFull) {
    scripted::Machine::Setup setup = this->setup();
    // Of these twenty keystrokes the first fifteen fit: "w" marks (160, 99), and fourteen "d"
    // strokes mark columns 161 to 174.
    setup.typed_ahead = typed("w") + typed(std::string(19, 'd'));
    scripted::Machine machine(setup);
    machine.run_program();
    // The buffer holds fifteen keystrokes; the later ones were dropped as they were typed.
    EXPECT_EQ(machine.marked_pixels(), row_of_dots(160, 174, 99));
}

TEST_P(ProgramOn, ColourKeysChangeTheBackgroundAndNoPixel) {
    // A key's place in the string is its colour number: "0" is 0, "9" is 9, "Y" is 10 and "P" is
    // 14.
    const std::string keys = "0123456789YUIOP";
    for (std::size_t colour = 0; colour < keys.size(); ++colour) {
        // Letters are tried in both cases. A digit has no lower case, so it comes out of tolower
        // unchanged and runs twice.
        for (const char key : {keys[colour], static_cast<char>(std::tolower(keys[colour]))}) {
            SCOPED_TRACE(std::string("key ") + key);
            scripted::Machine::Setup setup = this->setup();
            // The first dot must survive the colour change, and the second shows that the pen was
            // neither moved nor sent home by it.
            setup.key_batches = one_at_a_time(typed(std::string("d") + key + "d"));
            scripted::Machine machine(setup);
            machine.run_program();
            EXPECT_EQ(machine.video().shown_colour(0), colour);
            EXPECT_EQ(machine.video().border_colour(), colour);
            EXPECT_EQ(machine.marked_pixels(), (std::vector<Point>{{161, 100}, {162, 100}}));
            EXPECT_EQ(machine.video().pixel(161, 100), 3);
        }
    }
}

TEST_P(ProgramOn, SpaceKeepsTheBackgroundChosenLast) {
    scripted::Machine::Setup setup = this->setup();
    // The space comes last, so the dot must be gone while background 4 stays.
    setup.key_batches = one_at_a_time(typed("4d "));
    scripted::Machine machine(setup);
    machine.run_program();
    EXPECT_EQ(machine.marked_pixels(), std::vector<Point>{});
    EXPECT_EQ(machine.video().shown_colour(0), 4);
    EXPECT_EQ(machine.video().border_colour(), 4);
}

// A way to end the program, used both for the ends that restore the text screen and for runs
// started in the graphics mode.
struct EndScenario {
    const char* name;
    bool input_redirected;
    std::string keys_or_input;

    // The keys typed one at a time, or the bytes of redirected input.
    void feed(scripted::Machine::Setup& setup) const {
        // The flag decides which source is filled; the other one keeps its default.
        setup.input_redirected = input_redirected;
        if (input_redirected) {
            setup.redirected_input = keys_or_input;
        } else {
            setup.key_batches = one_at_a_time(typed(keys_or_input));
        }
    }
};

TEST_P(ProgramOn, EndsWithTheConsoleScreenAndBreakCheckingPutBack) {
    const EndScenario scenarios[] = {
        {"Q", false, "dwQ"},
        {"q", false, "dwq"},
        {"the end of redirected input", true, "wd\r\n"},
        {"an empty redirected input", true, ""},
    };
    for (const EndScenario& scenario : scenarios) {
        // Both starting values are tried because the old setting has to come back: a program that
        // simply switched break checking on at its end would fail the second round.
        for (const bool break_checking : {true, false}) {
            SCOPED_TRACE(std::string(scenario.name) + (break_checking ? ", break on" : ""));
            scripted::Machine::Setup setup = this->setup();
            setup.break_checking = break_checking;
            scenario.feed(setup);
            scripted::Machine machine(setup);
            machine.run_program();

            EXPECT_EQ(machine.exit_status(), 0);
            EXPECT_EQ(machine.processes_ended(), 1);
            EXPECT_EQ(machine.console_output(), "");
            EXPECT_FALSE(machine.break_checking_while_running());
            EXPECT_EQ(machine.break_checking_now(), break_checking);
            // The mode and cursor shape are compared with the setup rather than with constants,
            // since they must return to what they were before the run. The screen itself comes
            // back blank, with the cursor in its top left corner.
            EXPECT_EQ(machine.video().video_mode(), setup.video.video_mode);
            EXPECT_EQ(machine.text_row(1), "");
            EXPECT_EQ(machine.text_cursor(), (pc::TextPosition{0, 0}));
            EXPECT_EQ(machine.text_cursor_shape(), setup.video.cursor_shape);
        }
    }
}

TEST_P(ProgramOn, StartedInTheGraphicsModeLeavesItSetAndOnlyQClears) {
    const EndScenario scenarios[] = {
        {"Q clears the picture", false, "wdq"},
        {"the end of input leaves the picture", true, "wd"},
    };
    for (const EndScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        scripted::Machine::Setup setup = this->setup();
        // Replaces the text mode that setup_with chose, so the mode to return to is the one the
        // program draws in.
        setup.video.video_mode = pc::graphics_mode;
        scenario.feed(setup);
        scripted::Machine machine(setup);
        // Read before the run, because the "q" case ends with no marked pixel, just like a picture
        // never touched; a changed revision tells the two apart.
        const std::uint32_t revision_at_start = machine.video().revision();
        machine.run_program();

        EXPECT_EQ(machine.exit_status(), 0);
        EXPECT_EQ(machine.video().video_mode(), pc::graphics_mode);
        // From (160, 100), "w" marks (160, 99) and "d" marks (161, 99). These stay when the input
        // ends, but "q" wipes them.
        const std::vector<Point> dots = scenario.input_redirected
                                            ? std::vector<Point>{{160, 99}, {161, 99}}
                                            : std::vector<Point>{};
        EXPECT_EQ(machine.marked_pixels(), dots);
        EXPECT_NE(machine.video().revision(), revision_at_start);
    }
}

INSTANTIATE_TEST_SUITE_P(BothDisplayClasses, ProgramOn, testing::Values(vga, cga),
                         [](const testing::TestParamInfo<pc::VideoHardware>& test_info) {
                             // The name depends on the adapter alone, which suffices for these two
                             // values. GoogleTest needs distinct names, so a further adapter would
                             // need a name of its own here.
                             return test_info.param.adapter == pc::Adapter::vga ? "PaletteRegisters"
                                                                                : "ColourSelect";
                         });

TEST(ProgramColours, DotsFollowTheBrightBitOnlyOnAColourSelectDisplay) {
    struct Row {
        const char* name;
        pc::VideoHardware display;
        std::string keys;
        std::uint8_t dot_colour;
    };
    // The bright bit is worth 8: background 7 lacks it and turns the dots from 15 to 7, and
    // background 8 has it and brings 15 back. Typing "0" dims them as well, although the black
    // background at the start goes with bright dots.
    const Row rows[] = {
        {"palette registers: dots stay white", vga, "d7", 15},
        {"colour select: background 7 dims the dots", cga, "d7", 7},
        {"colour select: background 8 brightens them again", cga, "d78", 15},
        {"colour select: black background, dim dots", cga, "d0", 7},
        {"colour select: the dimness outlasts a clearing", cga, "2 d", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Machine::Setup setup = setup_with(row.display);
        setup.key_batches = one_at_a_time(typed(row.keys));
        scripted::Machine machine(setup);
        machine.run_program();
        EXPECT_EQ(machine.video().shown_colour(3), row.dot_colour);
    }
}

TEST(ProgramReport, ADisplayWithoutGraphicsEndsWithTheReportAndThePrompt) {
    // The VGA and EGA are here for their monochrome monitors; the ProgramOn tests draw on a VGA
    // with a colour one.
    const pc::VideoHardware displays[] = {
        {pc::Adapter::monochrome, pc::Monitor::monochrome},
        {pc::Adapter::hercules, pc::Monitor::monochrome},
        {pc::Adapter::ega, pc::Monitor::monochrome},
        {pc::Adapter::vga, pc::Monitor::monochrome},
    };
    for (const pc::VideoHardware display : displays) {
        SCOPED_TRACE(static_cast<int>(display.adapter));
        scripted::Machine::Setup setup = setup_with(display);
        // These keys are waiting before the prompt appears and must not answer it: the program
        // still waits for one key, the "x", and the buffer ends empty.
        setup.typed_ahead = typed("qq");
        setup.key_batches = {typed("x")};
        scripted::Machine machine(setup);
        machine.run_program();

        EXPECT_EQ(machine.exit_status(), 0);
        EXPECT_EQ(machine.processes_ended(), 1);
        EXPECT_EQ(machine.keys_waited_for(), 1);
        EXPECT_TRUE(machine.keyboard().is_empty());
        // The report begins and ends with a line break, so it stands between blank rows, with the
        // prompt below.
        EXPECT_EQ(machine.text_row(1), "");
        EXPECT_EQ(machine.text_row(2), report_line);
        EXPECT_EQ(machine.text_row(3), "");
        EXPECT_EQ(machine.text_row(4), "Hit any key to return to system");
        EXPECT_EQ(machine.text_cursor(), (pc::TextPosition{4, 0}));
        EXPECT_EQ(machine.video().video_mode(), setup.video.video_mode);
        EXPECT_TRUE(machine.break_checking_now());
    }
}

TEST(ProgramReport, RedirectionLeavesOutThePromptAndTheWait) {
    struct Row {
        const char* name;
        bool input_redirected;
        bool output_redirected;
    };
    // Redirecting either side is enough to drop the prompt and the wait.
    const Row rows[] = {
        {"output redirected", false, true},
        {"input redirected", true, false},
        {"both redirected", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A display without the graphics mode makes the start-up fail, which is what brings the
        // report out.
        scripted::Machine::Setup setup =
            setup_with({pc::Adapter::monochrome, pc::Monitor::monochrome});
        setup.input_redirected = row.input_redirected;
        setup.output_redirected = row.output_redirected;
        setup.redirected_input = "wd";
        scripted::Machine machine(setup);
        machine.run_program();

        EXPECT_EQ(machine.exit_status(), 0);
        EXPECT_EQ(machine.keys_waited_for(), 0);
        // An exact match, so a prompt after the report would fail it too.
        EXPECT_EQ(machine.console_output(), "\r\n" + std::string(report_line) + "\r\n");
    }
}

TEST(ProgramReport, TheAddressIsTheSameInEveryRunOnEveryDisplayWithoutTheMode) {
    for (const pc::VideoHardware display :
         {pc::VideoHardware{pc::Adapter::hercules, pc::Monitor::monochrome},
          pc::VideoHardware{pc::Adapter::monochrome, pc::Monitor::monochrome},
          pc::VideoHardware{pc::Adapter::vga, pc::Monitor::monochrome}}) {
        scripted::Machine::Setup setup = setup_with(display);
        // Redirected output lets the run finish without a key and the report be compared as a
        // whole, address included.
        setup.output_redirected = true;
        scripted::Machine machine(setup);
        machine.run_program();
        EXPECT_EQ(machine.console_output(), "\r\n" + std::string(report_line) + "\r\n");
    }
}

}  // namespace
