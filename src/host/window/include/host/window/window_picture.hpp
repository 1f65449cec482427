#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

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
    // The pixels that the window shows (0x00RRGGBB), as large as the window is now in pixels:
    // the picture is painted straight onto them. They hold what was painted on them last, unless
    // their size changed or the window asked to be presented whole since. None while there is
    // nothing to paint on: the window is not shown, or the window system still reads all of
    // what it was given and tells the window when it is done.
    virtual std::optional<Canvas> canvas() = 0;
    // Shows the `area` of the canvas as painted now; the rest of the window is as shown last.
    virtual void show(Rectangle area) = 0;
    virtual void set_title(const char* title) = 0;

  protected:
    ~NativeWindow() = default;
};

// A window's picture: the video adapter's picture painted onto the window's own pixels, the window
// told only what changed, at most once a display refresh; the picture saved when Print Screen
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

  private:
    int present_picture_if_due(const pc::VideoAdapter& video);
    // Whether the window had pixels to paint on.
    bool present(const pc::VideoAdapter& video);
    // Saves the picture as shown and says in the title, for a while, how that went.
    void save_picture(const pc::VideoAdapter& video);
    // Puts the plain title back once its message has been shown long enough; the milliseconds
    // until then, or -1.
    int restore_title_if_due();

    NativeWindow& window_;
    Painter painter_;
    WindowUpdates updates_;
};

}  // namespace host
