/*
 * Checks how the adapter's picture reaches a window: the scale chosen at first, which area is
 * painted and when, and saving to a file. The fixture joins a real VideoAdapter to a
 * RecordingWindow, which lends out pixels through canvas and notes each area passed to show. A
 * test changes the adapter or the window, calls present_if_due and looks at what was recorded. The
 * window keeps its pixels between calls, so painting only a part relies on what earlier calls left
 * there. The save tests also point HOME at a folder of their own.
 */
#include "host/window/window_picture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/video_adapter.hpp"

namespace {

namespace fs = std::filesystem;
using host::Rectangle;
using host::Size;

TEST(FirstScale, IsTheLargestWholeScaleThatFitsMostOfTheUsableArea) {
    // The framed picture is 352 x 272: 0.85 of 1920 x 1080 takes 4 x 352 but not 4 x 272.
    EXPECT_EQ(host::first_scale(1920, 1080), 3);
    // 0.85 of 1440 is 1224 rows, which holds 4 x 272 = 1088 but not 5 x 272 = 1360.
    EXPECT_EQ(host::first_scale(2560, 1440), 4);
    EXPECT_EQ(host::first_scale(3840, 2160), 6);
    // 0.85 of 8 is 6.8 in both directions, rounded down to 6.
    EXPECT_EQ(host::first_scale(352 * 8, 272 * 8), 6);
}

TEST(FirstScale, IsAtLeastThreeOnASmallScreen) {
    // At 640 x 480 only scale 1 would fit, as 0.85 of 640 is 544 and 2 x 352 is 704. The lower
    // limit wins even though the window is then larger than the screen.
    EXPECT_EQ(host::first_scale(640, 480), host::smallest_scale);
    EXPECT_EQ(host::first_scale(0, 0), host::smallest_scale);
}

TEST(RefreshInterval, IsOneRefresh) {
    EXPECT_EQ(host::refresh_interval_of(50), std::chrono::milliseconds(20));
}

// A window that records what the picture asked of it, with pixels of its own to paint on.
class RecordingWindow : public host::NativeWindow {
  public:
    // What pixels that nothing has been painted on hold.
    static constexpr std::uint32_t unpainted = 0x12345678;

    // Gives no canvas while the window has no size or is busy, so nothing can be painted then. A
    // new size shows as a pixel count that no longer fits and brings new, unpainted pixels;
    // otherwise the old ones are handed out again with all that was painted on them. The canvas
    // points into the vector and must not be used after new pixels are given.
    std::optional<host::Canvas> canvas() override {
        if (!size || is_busy) {
            return std::nullopt;
        }
        if (pixels.size() != static_cast<std::size_t>(size->width * size->height)) {
            give_new_pixels();
        }
        return host::Canvas{pixels.data(), size->width, size->height, size->width};
    }
    void show(Rectangle area) override { shown.push_back(area); }
    void set_title(const char* title) override { titles.emplace_back(title); }

    // Pixels as a window system gives them anew, holding nothing painted.
    void give_new_pixels() {
        // Needs a size, which canvas checks before it calls this; the test that calls it directly
        // keeps the default one.
        pixels.assign(static_cast<std::size_t>(size->width * size->height), unpainted);
    }
    // Works only as long as the picture itself has no colour equal to the marker value.
    bool has_unpainted_pixels() const {
        return std::find(pixels.begin(), pixels.end(), unpainted) != pixels.end();
    }

    std::optional<Size> size = Size{400, 300};
    // While the window system still reads what it was shown.
    bool is_busy = false;
    std::vector<std::uint32_t> pixels;
    std::vector<Rectangle> shown;
    std::vector<std::string> titles;
};

// A text screen that shows nothing.
class NoTextScreen : public pc::TextScreen {
  public:
    void blank(pc::TextArea, int) override {}
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
};

class WindowPictureTest : public ::testing::Test {
  protected:
    // set_pixel is meant to change a visible picture, so the adapter must be in graphics mode
    // before a test begins.
    void SetUp() override { video_.set_video_mode(pc::graphics_mode); }

    // The members are built in this order: video_ is given text_, and picture_ is given window_,
    // so neither may move above what it takes.
    NoTextScreen text_;
    pc::VideoAdapter video_{pc::VideoSetup{}, text_};
    RecordingWindow window_;
    // With an interval of zero a present is due at every call, so the tests need not wait for the
    // clock.
    host::WindowPicture picture_{window_, std::chrono::steady_clock::duration::zero()};
};

TEST_F(WindowPictureTest, PaintsTheWholeWindowFirstAndThenNothingWhileThePictureStaysTheSame) {
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    ASSERT_EQ(window_.shown.size(), 1u);
    EXPECT_EQ(window_.shown[0].width, 400);
    EXPECT_EQ(window_.shown[0].height, 300);
    EXPECT_FALSE(window_.has_unpainted_pixels());

    // Nothing changed in between, so the list of shown areas must not grow.
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    EXPECT_EQ(window_.shown.size(), 1u);
}

TEST_F(WindowPictureTest, PresentsOnlyWhatChangedOnceTheWindowShowsTheWholePicture) {
    picture_.present_if_due(video_);
    video_.set_pixel(10, 20, 3);
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_FALSE(window_.shown[1].is_empty());
    // One pixel changed, so the area has to be smaller than the window both ways, though scaling
    // may make it larger than a single pixel.
    EXPECT_LT(window_.shown[1].width, 400);
    EXPECT_LT(window_.shown[1].height, 300);
}

TEST_F(WindowPictureTest, PaintsTheWholeWindowAgainWhenItNeedsIt) {
    picture_.present_if_due(video_);
    window_.give_new_pixels();
    // The adapter has not changed, so the picture cannot tell that the painted pixels are gone.
    // Without this call the next present would find nothing to do and leave the new ones
    // unpainted.
    picture_.need_whole_present();
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_EQ(window_.shown[1].width, 400);
    EXPECT_EQ(window_.shown[1].height, 300);
    EXPECT_FALSE(window_.has_unpainted_pixels());
}

TEST_F(WindowPictureTest, FollowsTheWindowsSize) {
    picture_.present_if_due(video_);
    // Twice the framed 352 x 272. The pixel count differs from 400 x 300, so canvas hands out new
    // pixels that must be covered in full.
    window_.size = Size{704, 544};
    picture_.need_whole_present();
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_EQ(window_.shown[1].width, 704);
    EXPECT_EQ(window_.shown[1].height, 544);
    EXPECT_FALSE(window_.has_unpainted_pixels());
}

TEST_F(WindowPictureTest, ShowsNothingWhileTheWindowHasNoSize) {
    window_.size.reset();
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    EXPECT_TRUE(window_.shown.empty());
}

TEST_F(WindowPictureTest, PresentsAChangeThatTheBusyWindowCouldNotTakeOnceItCan) {
    picture_.present_if_due(video_);
    video_.set_pixel(10, 20, 3);
    window_.is_busy = true;
    // No canvas is to be had now, so the change has to stay noted. Were it dropped here, the last
    // call would find an unchanged picture and show nothing.
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    EXPECT_EQ(window_.shown.size(), 1u);
    window_.is_busy = false;
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_FALSE(window_.shown[1].is_empty());
}

// A variable set for as long as the object lives, then as it was.
class SetVariable {
  public:
    SetVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied, because setenv may make the pointer from getenv invalid. Having
        // none is remembered too, so that the destructor removes the variable instead of leaving
        // it empty.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~SetVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps while another object still needs
    // its own.
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// Saves go into the pictures folder of a home of the test's own.
class WindowPictureSave : public WindowPictureTest {
  protected:
    void SetUp() override {
        // The override hides the base version, which has to run to put the adapter into graphics
        // mode.
        WindowPictureTest::SetUp();
        fs::create_directories(home_ / "Pictures");
    }
    void TearDown() override { fs::remove_all(home_); }

    // The process id keeps test runs at the same time out of each other's folders. It must stay
    // above the two variables, which are built from it.
    const fs::path home_ =
        fs::temp_directory_path() / ("pentrail-window-" + std::to_string(::getpid()));
    // Set only after picture_ in the base class has been built, so the save has to look the folder
    // up when it happens and not in the constructor.
    const SetVariable home_variable_{"HOME", home_.string()};
    // An empty configuration folder keeps the user's own setting for the pictures folder from
    // sending the file elsewhere.
    const SetVariable config_variable_{"XDG_CONFIG_HOME", (home_ / "config").string()};
};

TEST_F(WindowPictureSave, SavesThePictureAndTellsSoInTheTitleForAWhile) {
    picture_.request_save();
    // Above 0 while the title tells of the save, where a picture with nothing pending gives -1.
    EXPECT_GT(picture_.present_if_due(video_), 0);
    ASSERT_EQ(window_.titles.size(), 1u);
    EXPECT_TRUE(window_.titles[0].starts_with("PENTRAIL - saved " + (home_ / "Pictures").string()))
        << window_.titles[0];
    // Counts the entries of the folder: one request makes one file.
    EXPECT_EQ(std::distance(fs::directory_iterator(home_ / "Pictures"), fs::directory_iterator()),
              1);
    // No second save without a second request.
    picture_.present_if_due(video_);
    EXPECT_EQ(window_.titles.size(), 1u);
}

}  // namespace
