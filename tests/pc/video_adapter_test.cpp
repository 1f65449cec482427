/*
 * Exercises the adapter's drawing surface through single pixels, rectangle fills and mode changes.
 * Each test gets its own adapter, already in the graphics mode, draws on it, blanks areas and
 * looks at what is left. The revision count and the drawn area give a second view of the same
 * state, since a write that changes no pixel must not move the count.
 */
#include "pc/video_adapter.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/graphics_screen.hpp"
#include "support/scripted_machine.hpp"

namespace {

using Dot = scripted::Point;

class VideoAdapterSurface : public testing::Test {
  protected:
    VideoAdapterSurface() : video_({}, text_) { video_.set_video_mode(pc::graphics_mode); }

    support::NoTextScreen text_;
    pc::VideoAdapter video_;
};

TEST_F(VideoAdapterSurface, AFillWithZeroBlanksWhateverWasDrawnInsideItAndNothingOutside) {
    struct Row {
        const char* name;
        std::vector<Dot> drawn;
        pc::SurfaceArea filled;
        std::vector<Dot> left;
    };
    // Listed row by row from the top, the order in which marked_pixels collects dots, because the
    // vectors are compared element by element.
    const std::vector<Dot> corners = {{0, 0}, {319, 0}, {0, 199}, {319, 199}};
    const Row rows[] = {
        {"the whole surface over the four corners", corners, {0, 0, 319, 199}, {}},
        {"the top rows over the four corners", corners, {0, 0, 319, 191}, {{0, 199}, {319, 199}}},
        {"the bottom rows after the top ones", {{5, 195}}, {0, 192, 319, 199}, {}},
        {"a rectangle inside the dots' area", corners, {1, 1, 318, 198}, corners},
        {"a rectangle round the dots' area, rows apart",
         {{300, 10}, {10, 20}, {150, 15}},
         {5, 5, 310, 25},
         {}},
        {"a rectangle that holds one of two dots",
         {{10, 10}, {20, 20}},
         {0, 0, 15, 15},
         {{20, 20}}},
        {"a rectangle beside the dots", {{10, 10}}, {100, 0, 319, 199}, {{10, 10}}},
        {"edges reaching past the surface", {{319, 199}}, {300, 180, 400, 300}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Dot dot : row.drawn) {
            video_.set_pixel(dot.x, dot.y, 3);
        }
        const pc::SurfaceArea area = row.filled;
        video_.fill_rectangle(area.left, area.top, area.right, area.bottom, 0);
        EXPECT_EQ(scripted::marked_pixels(video_), row.left);
        // All rows share one adapter, so the surface is blanked here; the assertion after it ends
        // the test if a dot stays, since that would spoil the later rows.
        video_.fill_rectangle(0, 0, 319, 199, 0);
        ASSERT_TRUE(scripted::marked_pixels(video_).empty());
    }
}

TEST_F(VideoAdapterSurface, AFillOfAnotherValueCountsAsDrawn) {
    video_.fill_rectangle(300, 190, 330, 210, 2);
    video_.set_pixel(0, 0, 1);
    // The fill is cut to columns 300 to 319 and rows 190 to 199, which gives 20 times 10 dots; the
    // single dot lies outside it.
    EXPECT_EQ(scripted::marked_pixels(video_).size(), 20u * 10u + 1u);
    video_.fill_rectangle(0, 0, 319, 199, 0);
    EXPECT_TRUE(scripted::marked_pixels(video_).empty());
}

TEST_F(VideoAdapterSurface, BlankingABlankSurfaceShowsNoChange) {
    video_.set_pixel(7, 7, 3);
    video_.fill_rectangle(0, 0, 319, 199, 0);
    // Taken after the first blanking, which does remove a dot, so that only the two writes below
    // could move it.
    const std::uint32_t revision = video_.revision();
    video_.fill_rectangle(0, 0, 319, 199, 0);
    video_.set_pixel(7, 7, 0);
    EXPECT_EQ(video_.revision(), revision);
}

TEST_F(VideoAdapterSurface, SettingTheModeBlanksTheSurfaceAndForgetsWhatWasDrawn) {
    video_.set_pixel(319, 199, 3);
    video_.set_video_mode(pc::graphics_mode);
    EXPECT_TRUE(scripted::marked_pixels(video_).empty());
    EXPECT_TRUE(video_.drawn_area().is_empty());
}

}  // namespace
