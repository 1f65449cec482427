#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/picture/painter.hpp"
#include "host/picture/window_updates.hpp"
#include "host/timing/frame_pacer.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The first window is the framed picture scaled by a whole number of at least 3.
inline constexpr int smallest_scale = 3;
// The refreshes a second of a display whose rate the window system does not tell.
inline constexpr int default_refresh_rate = 60;

// The whole-number scale of the first window on a screen whose usable area (without its task
// bars and docks) is `usable_width` x `usable_height` pixels: as large as fits 0.85 of it, and
// at least smallest_scale.
int first_scale(int usable_width, int usable_height);

// The time between two refreshes of a display that refreshes `rate` times a second.
FramePacer::Clock::duration refresh_interval_of(int rate);

// What a WindowPicture needs of the window system's window that it is shown in.
class NativeWindow {
  public:
    // The size in pixels that the canvas must have now; none while there is nothing to show on.
    virtual std::optional<Size> output_size() = 0;
    // Shows the `area` of `canvas` (0x00RRGGBB pixels, `size` large, as wide as its pitch); the
    // rest of the window is as shown last.
    virtual void show(const std::uint32_t* canvas, Size size, Rectangle area) = 0;
    virtual void set_title(const char* title) = 0;

  protected:
    ~NativeWindow() = default;
};

// A window's picture: the canvas that it paints the video adapter's picture on, sending the
// window only what changed, at most once a display refresh; the picture saved when Print Screen
// asked for it, and the title that tells for a while how that went.
class WindowPicture {
  public:
    // `window` is the window that the picture is shown in, and outlives it.
    WindowPicture(NativeWindow& window, FramePacer::Clock::duration refresh_interval);

    // The window is to be presented whole: it was shown again, resized, or went full screen.
    void need_whole_present() { updates_.need_whole_present(); }
    // Print Screen was pressed: the next present_if_due saves the picture.
    void request_save() { updates_.request_save(); }

    // Presents the picture when it changed and a refresh is due, also the whole window after
    // need_whole_present, and saves the picture when request_save asked for it. Returns the
    // milliseconds until a present or title change that still waits is due, or -1.
    int present_if_due(const pc::VideoAdapter& video);

    // The canvas as last painted, for a window system that asks for a part of it again; empty
    // (0 x 0) before the first present.
    const std::uint32_t* canvas() const { return canvas_.data(); }
    Size canvas_size() const { return canvas_size_; }

  private:
    int present_picture_if_due(const pc::VideoAdapter& video);
    void present(const pc::VideoAdapter& video);
    // Saves the picture as shown and says in the title, for a while, how that went.
    void save_picture(const pc::VideoAdapter& video);
    // Puts the plain title back once its message has been shown long enough; the milliseconds
    // until then, or -1.
    int restore_title_if_due();

    NativeWindow& window_;
    // The window's picture as painted, in 0x00RRGGBB pixels, top row first.
    std::vector<std::uint32_t> canvas_;
    Size canvas_size_{0, 0};
    Painter painter_;
    WindowUpdates updates_;
};

}  // namespace host
