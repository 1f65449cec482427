#include "host/window/window_picture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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
    EXPECT_EQ(host::first_scale(2560, 1440), 4);
    EXPECT_EQ(host::first_scale(3840, 2160), 6);
    EXPECT_EQ(host::first_scale(352 * 8, 272 * 8), 6);
}

TEST(FirstScale, IsAtLeastThreeOnASmallScreen) {
    EXPECT_EQ(host::first_scale(640, 480), host::smallest_scale);
    EXPECT_EQ(host::first_scale(0, 0), host::smallest_scale);
}

TEST(RefreshInterval, IsOneRefresh) {
    EXPECT_EQ(host::refresh_interval_of(50), std::chrono::milliseconds(20));
}

// A window that records what the picture asked of it.
class RecordingWindow : public host::NativeWindow {
  public:
    std::optional<Size> output_size() override { return size; }
    void show(const std::uint32_t* canvas, Size shown_size, Rectangle area) override {
        shown.push_back(area);
        last_canvas = canvas;
        last_size = shown_size;
    }
    void set_title(const char* title) override { titles.emplace_back(title); }

    std::optional<Size> size = Size{400, 300};
    std::vector<Rectangle> shown;
    const std::uint32_t* last_canvas = nullptr;
    Size last_size{0, 0};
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
    void SetUp() override { video_.set_video_mode(pc::graphics_mode); }

    NoTextScreen text_;
    pc::VideoAdapter video_{pc::VideoSetup{}, text_};
    RecordingWindow window_;
    host::WindowPicture picture_{window_, std::chrono::steady_clock::duration::zero()};
};

TEST_F(WindowPictureTest, PresentsTheWholeWindowFirstAndThenNothingWhileThePictureStaysTheSame) {
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    ASSERT_EQ(window_.shown.size(), 1u);
    EXPECT_EQ(window_.shown[0].width, 400);
    EXPECT_EQ(window_.shown[0].height, 300);
    EXPECT_EQ(window_.last_canvas, picture_.canvas());
    EXPECT_EQ(picture_.canvas_size(), (Size{400, 300}));

    EXPECT_EQ(picture_.present_if_due(video_), -1);
    EXPECT_EQ(window_.shown.size(), 1u);
}

TEST_F(WindowPictureTest, PresentsOnlyWhatChangedOnceTheWindowShowsTheWholePicture) {
    picture_.present_if_due(video_);
    video_.set_pixel(10, 20, 3);
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_FALSE(window_.shown[1].is_empty());
    EXPECT_LT(window_.shown[1].width, 400);
    EXPECT_LT(window_.shown[1].height, 300);
}

TEST_F(WindowPictureTest, PresentsTheWholeWindowAgainWhenItNeedsIt) {
    picture_.present_if_due(video_);
    picture_.need_whole_present();
    picture_.present_if_due(video_);
    ASSERT_EQ(window_.shown.size(), 2u);
    EXPECT_EQ(window_.shown[1].width, 400);
    EXPECT_EQ(window_.shown[1].height, 300);
}

TEST_F(WindowPictureTest, FollowsTheWindowsSize) {
    picture_.present_if_due(video_);
    window_.size = Size{704, 544};
    picture_.need_whole_present();
    picture_.present_if_due(video_);
    EXPECT_EQ(picture_.canvas_size(), (Size{704, 544}));
    EXPECT_EQ(window_.last_size, (Size{704, 544}));
}

TEST_F(WindowPictureTest, ShowsNothingWhileTheWindowHasNoSize) {
    window_.size.reset();
    EXPECT_EQ(picture_.present_if_due(video_), -1);
    EXPECT_TRUE(window_.shown.empty());
    EXPECT_EQ(picture_.canvas_size(), (Size{0, 0}));
}

// A variable set for as long as the object lives, then as it was.
class SetVariable {
  public:
    SetVariable(const char* name, const std::string& value) : name_(name) {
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
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Saves go into the pictures folder of a home of the test's own.
class WindowPictureSave : public WindowPictureTest {
  protected:
    void SetUp() override {
        WindowPictureTest::SetUp();
        fs::create_directories(home_ / "Pictures");
    }
    void TearDown() override { fs::remove_all(home_); }

    const fs::path home_ =
        fs::temp_directory_path() / ("pentrail-window-" + std::to_string(::getpid()));
    const SetVariable home_variable_{"HOME", home_.string()};
    const SetVariable config_variable_{"XDG_CONFIG_HOME", (home_ / "config").string()};
};

TEST_F(WindowPictureSave, SavesThePictureAndTellsSoInTheTitleForAWhile) {
    picture_.request_save();
    EXPECT_GT(picture_.present_if_due(video_), 0);
    ASSERT_EQ(window_.titles.size(), 1u);
    EXPECT_TRUE(window_.titles[0].starts_with("PENTRAIL - saved " + (home_ / "Pictures").string()))
        << window_.titles[0];
    EXPECT_EQ(std::distance(fs::directory_iterator(home_ / "Pictures"), fs::directory_iterator()),
              1);
    // No second save without a second request.
    picture_.present_if_due(video_);
    EXPECT_EQ(window_.titles.size(), 1u);
}

}  // namespace
