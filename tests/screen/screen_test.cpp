/*
 * Tests the screen operations that set the mode, set colours, clear and restore the start screen,
 * checking the results on the adapter beneath and on the pen. Cases build a fresh TestScreen for a
 * chosen display, bring it into a state that differs from the expected one and then run the
 * operation under test. Where nothing may change, a Snapshot from before the call is compared with
 * one from after it. Its revision count stands in for a comparison of pixels, so such tests put a
 * dot on the surface first to make a wrongful blanking visible.
 */
#include "screen/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "screen/runtime_error.hpp"
#include "support/graphics_screen.hpp"

namespace {

constexpr pc::VideoHardware vga{pc::Adapter::vga, pc::Monitor::colour};
constexpr pc::VideoHardware cga{pc::Adapter::colour_graphics, pc::Monitor::colour};

using Args = std::vector<screen::Argument>;

bool is_blank(const pc::VideoAdapter& video) {
    const auto pixels = video.surface();
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

// Everything a failing operation must leave as it was.
struct Snapshot {
    std::uint8_t video_mode;
    // Moves when the picture changes, so comparing it covers the surface without copying the
    // pixels.
    std::uint32_t revision;
    std::int16_t pen_x, pen_y;
    std::uint8_t pen_colour;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot_of(const support::TestScreen& s) {
    return {s.video.video_mode(), s.video.revision(), s.screen.pen().x, s.screen.pen().y,
            s.screen.pen().colour};
}

TEST(Screen, EnteringTheGraphicsModeGivesABlankBlackScreenAndThePenAtHome) {
    for (const pc::VideoHardware display : {vga, cga}) {
        support::TestScreen s(support::setup_of(display));
        s.enter_graphics_mode();
        EXPECT_EQ(s.video.video_mode(), pc::graphics_mode);
        EXPECT_TRUE(is_blank(s.video));
        EXPECT_EQ(s.video.shown_colour(0), 0);
        EXPECT_EQ(s.video.border_colour(), 0);
        EXPECT_EQ(s.video.shown_colour(1), 11);
        EXPECT_EQ(s.video.shown_colour(2), 13);
        EXPECT_EQ(s.video.shown_colour(3), 15);
        EXPECT_EQ(s.screen.pen().x, 160);
        EXPECT_EQ(s.screen.pen().y, 100);
        EXPECT_EQ(s.screen.pen().colour, 3);
    }
    support::TestScreen s(support::setup_of(vga));
    s.enter_graphics_mode();
    // The palette entries behind the colours checked above: 0x3B, 0x3D and 0x3F are what the VGA
    // shows as 11, 13 and 15.
    EXPECT_EQ(s.video.palette(), (pc::Palette{{0x00, 0x3B, 0x3D, 0x3F}, 0x00}));
}

TEST(Screen, EnteringTheGraphicsModeAgainChangesNothing) {
    support::TestScreen s(support::setup_of(vga));
    s.enter_graphics_mode();
    // Setting the mode afresh would blank this dot, turn colour 0 back to black and send the pen
    // home, so the dot, the red background and the moved pen each guard against one of these.
    s.screen.set_pixel(5, 5, 3);
    const Args red = {4};
    s.screen.set_colour(red);
    s.screen.pen() = {7, 8, 2};
    const Snapshot before = snapshot_of(s);
    s.enter_graphics_mode();
    EXPECT_EQ(snapshot_of(s), before);
    EXPECT_EQ(s.video.shown_colour(0), 4);
}

TEST(Screen, SetColourTakesItsArgumentModuloSixteen) {
    struct Row {
        const char* name;
        std::int16_t argument;
        std::uint8_t background;
    };
    // Only the low four bits count: 20 is 16 + 4 and gives 4, while 255 is 240 + 15 and gives 15.
    const Row rows[] = {
        {"0", 0, 0}, {"14", 14, 14}, {"15", 15, 15}, {"20", 20, 4}, {"255", 255, 15}};
    for (const pc::VideoHardware display : {vga, cga}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            support::TestScreen s(support::setup_of(display));
            s.enter_graphics_mode();
            const Args colour = {row.argument};
            s.screen.set_colour(colour);
            EXPECT_EQ(s.video.shown_colour(0), row.background);
            EXPECT_EQ(s.video.border_colour(), row.background);
        }
    }
}

TEST(Screen, AForegroundSetArgumentSelectsTheOtherFamily) {
    // The empty first argument leaves the background as it was, so colour 0 is still 0 below,
    // while the 0 in second place picks the set with 10 and 14 in place of 11 and 15.
    const Args set_zero = {std::nullopt, 0};
    support::TestScreen on_vga(support::setup_of(vga));
    on_vga.enter_graphics_mode();
    on_vga.screen.set_colour(set_zero);
    EXPECT_EQ(on_vga.video.shown_colour(1), 10);
    EXPECT_EQ(on_vga.video.shown_colour(3), 14);
    EXPECT_EQ(on_vga.video.shown_colour(0), 0);

    support::TestScreen on_cga(support::setup_of(cga));
    on_cga.enter_graphics_mode();
    // With background 2 the set comes out dim on this adapter: 2 and 6 are each 8 below the 10 and
    // 14 that the VGA shows above.
    const Args dim_set_zero = {2, 0};
    on_cga.screen.set_colour(dim_set_zero);
    EXPECT_EQ(on_cga.video.shown_colour(1), 2);
    EXPECT_EQ(on_cga.video.shown_colour(3), 6);
    EXPECT_EQ(on_cga.video.shown_colour(0), 2);
}

// Every clear, of every region and whatever is drawn, leaves a blank picture in the colours it
// had; the whole screen and the graphics viewport send the pen home, the whole screen and the text
// window the cursor. A clear of a blank screen leaves nothing for a host to show again.
TEST(Screen, ClearingBlanksThePictureKeepsTheColoursAndSendsThePenAndTheCursorHome) {
    using Dots = std::vector<std::pair<std::int16_t, std::int16_t>>;
    // Dots on the edges and on both sides of row 192 check that a clear finds what was drawn
    // wherever it lies; those below row 191 must go even when the region is the text window.
    const std::pair<const char*, Dots> drawings[] = {
        {"nothing drawn", {}},
        {"the four corners", {{0, 0}, {319, 0}, {0, 199}, {319, 199}}},
        {"the middle of every edge", {{160, 0}, {0, 100}, {319, 100}, {160, 199}}},
        {"only below the text window", {{0, 192}, {319, 199}}},
        {"only in the text window", {{3, 0}, {300, 191}}},
        {"one dot", {{161, 100}}},
    };
    struct Region {
        const char* name;
        std::int16_t region;
        screen::Pen pen_after;
        pc::TextPosition cursor_after;
    };
    // Every field differs from home and the position lies off the surface, so a clear that forgets
    // one field is caught, and so is one that moves the pen when it should stay.
    const screen::Pen pen_before{-5, 300, 1};
    const pc::TextPosition cursor_before{3, 4};
    const screen::Pen home{160, 100, 3};
    const Region regions[] = {
        {"whole screen", screen::no_region, home, {0, 0}},
        {"graphics viewport", screen::graphics_region, home, cursor_before},
        {"text window", screen::text_region, pen_before, {0, 0}},
    };
    for (const Region& region : regions) {
        for (const auto& [drawing, dots] : drawings) {
            SCOPED_TRACE(std::string(region.name) + ", " + drawing);
            support::TestScreen s(support::setup_of(cga));
            s.enter_graphics_mode();
            const Args red = {4};
            s.screen.set_colour(red);
            for (const auto& [x, y] : dots) {
                s.screen.set_pixel(x, y, 3);
            }
            s.screen.pen() = pen_before;
            s.video.set_cursor_position(cursor_before);
            const std::uint32_t revision = s.video.revision();

            s.screen.clear_screen(region.region);

            EXPECT_TRUE(is_blank(s.video));
            EXPECT_EQ(s.video.shown_colour(0), 4);
            // With background 4, set before the clear, colour 3 is 7 on this adapter and not the
            // 15 seen right after entering the mode; a clear that reset the colours would bring 15
            // back.
            EXPECT_EQ(s.video.shown_colour(3), 7);
            const screen::Pen pen = s.screen.pen();
            EXPECT_EQ(std::tuple(pen.x, pen.y, pen.colour),
                      std::tuple(region.pen_after.x, region.pen_after.y, region.pen_after.colour));
            EXPECT_EQ(s.video.cursor_position(), region.cursor_after);
            // With no dots the clear may still move the pen and the cursor, yet the count has to
            // stay the same.
            if (dots.empty()) {
                EXPECT_EQ(s.video.revision(), revision);
            }
        }
    }
}

TEST(Screen, EveryFailureRaisesAnIllegalFunctionCallAndChangesNothing) {
    struct Row {
        const char* name;
        pc::VideoHardware display;
        bool in_graphics_mode;
        std::function<void(screen::Screen&)> operation;
    };
    const Row rows[] = {
        {"mode 1 on a monochrome adapter",
         {pc::Adapter::monochrome, pc::Monitor::monochrome},
         false,
         [](screen::Screen& s) { s.set_screen_mode(Args{1}); }},
        {"mode 1 on a Hercules adapter",
         {pc::Adapter::hercules, pc::Monitor::monochrome},
         false,
         [](screen::Screen& s) { s.set_screen_mode(Args{1}); }},
        {"mode 1 on an EGA with a monochrome monitor",
         {pc::Adapter::ega, pc::Monitor::monochrome},
         false,
         [](screen::Screen& s) { s.set_screen_mode(Args{1}); }},
        {"mode 1 on a VGA with a monochrome monitor",
         {pc::Adapter::vga, pc::Monitor::monochrome},
         false,
         [](screen::Screen& s) { s.set_screen_mode(Args{1}); }},
        {"screen mode without an argument", vga, false,
         [](screen::Screen& s) { s.set_screen_mode(Args{}); }},
        {"screen mode with five arguments", vga, false,
         [](screen::Screen& s) {
             s.set_screen_mode(Args{1, 0, 0, 0, 0});
         }},
        {"screen mode 256", vga, false, [](screen::Screen& s) { s.set_screen_mode(Args{256}); }},
        {"screen mode -1", vga, false, [](screen::Screen& s) { s.set_screen_mode(Args{-1}); }},
        {"a second page", vga, false,
         [](screen::Screen& s) {
             s.set_screen_mode(Args{1, 0, 1});
         }},
        {"a screen mode not built", vga, true,
         [](screen::Screen& s) { s.set_screen_mode(Args{2}); }},
        {"colour with four arguments", vga, true,
         [](screen::Screen& s) {
             s.set_colour(Args{1, 1, 1, 1});
         }},
        {"colour 256", cga, true, [](screen::Screen& s) { s.set_colour(Args{256}); }},
        {"colour -1", cga, true, [](screen::Screen& s) { s.set_colour(Args{-1}); }},
        {"a palette argument out of range", cga, true,
         [](screen::Screen& s) {
             // The first argument is valid, so this row shows that the second is checked before
             // the background changes to 1.
             s.set_colour(Args{1, 300});
         }},
        {"colour in text mode", vga, false, [](screen::Screen& s) { s.set_colour(Args{1}); }},
        {"clearing region 3", vga, true, [](screen::Screen& s) { s.clear_screen(3); }},
        {"clearing region -2", vga, true, [](screen::Screen& s) { s.clear_screen(-2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        support::TestScreen s(support::setup_of(row.display));
        if (row.in_graphics_mode) {
            s.enter_graphics_mode();
            // Clearing a blank surface leaves the revision alone, so without this dot a clear that
            // ran before its region was rejected would go unnoticed.
            s.screen.set_pixel(1, 1, 3);
        }
        const Snapshot before = snapshot_of(s);
        // Snapshot holds no colours, so the background is kept apart.
        const std::uint8_t background = s.video.shown_colour(0);
        try {
            row.operation(s.screen);
            // Reached only when the operation returns normally; ADD_FAILURE records that without
            // leaving the test, so the checks below and the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const screen::RuntimeError& error) {
            EXPECT_EQ(error.code, screen::illegal_function_call);
        }
        EXPECT_EQ(snapshot_of(s), before);
        EXPECT_EQ(s.video.shown_colour(0), background);
        // In the text-mode rows the failing call is the only one made on the screen, so even a
        // failed operation must count as use. Snapshot therefore cannot include this flag.
        EXPECT_TRUE(s.screen.is_used());
    }
}

TEST(Screen, RestoringTheStartScreenSetsTheStartModeOnlyWhenItChanged) {
    support::TestScreen s(pc::VideoSetup{vga, pc::colour_text_80_mode, {2, 3}});
    s.enter_graphics_mode();
    s.screen.set_pixel(3, 3, 3);
    s.screen.restore_start_screen();
    EXPECT_EQ(s.video.video_mode(), pc::colour_text_80_mode);
    EXPECT_EQ(s.video.cursor_position(), (pc::TextPosition{0, 0}));
    EXPECT_EQ(s.video.cursor_shape(), (pc::CursorShape{2, 3}));

    // Here the start mode is the graphics mode itself, so no mode set is due. One would blank the
    // surface, and the dot at 3, 3 proves that none happened.
    support::TestScreen graphics(pc::VideoSetup{vga, pc::graphics_mode});
    graphics.screen.clear_screen();
    graphics.screen.set_pixel(3, 3, 3);
    graphics.screen.restore_start_screen();
    EXPECT_EQ(graphics.video.video_mode(), pc::graphics_mode);
    EXPECT_EQ(graphics.video.pixel(3, 3), 3);
}

TEST(Screen, AChangedEquipmentByteIsPutBackAndTheStartModeSetAgainButNotOnAVga) {
    for (const pc::VideoHardware display : {cga, vga}) {
        SCOPED_TRACE(display.adapter == pc::Adapter::vga ? "vga" : "cga");
        pc::VideoSetup setup = support::setup_of(display);
        // The start mode and the current mode are equal, so only the equipment byte can cause the
        // mode to be set again.
        setup.video_mode = pc::graphics_mode;
        support::TestScreen s(setup);
        s.screen.clear_screen();
        s.screen.set_pixel(3, 3, 3);
        s.video.set_equipment_byte(0x10);
        s.screen.restore_start_screen();
        const bool is_vga = display.adapter == pc::Adapter::vga;
        EXPECT_EQ(s.video.equipment_byte(), is_vga ? 0x10 : setup.equipment_byte);
        // Setting the mode blanks the surface, so the dot goes on the CGA and stays on the VGA,
        // where the changed byte is left alone too.
        EXPECT_EQ(s.video.pixel(3, 3), is_vga ? 3 : 0);
    }
}

}  // namespace
