#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/keystroke_queue.hpp"
#include "host/window/keystroke_map.hpp"
#include "host/window/painter.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The display: an SDL window that shows the video adapter's 320x200 picture in the 4:3 shape of
// the monitor it was made for, inside a border of the border colour, and turns its key events
// into keystrokes. It paints its picture itself and sends the window system only what changed.
class Window {
  public:
    // The window, when a window system is reachable; none otherwise.
    static std::unique_ptr<Window> open();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes every event the window has: keys into `keys`, closing, exposure and resizing.
    void take_events(KeystrokeQueue& keys);
    bool is_closed() const { return is_closed_; }

    // Presents the picture when it changed or was exposed and a display refresh is due. Returns
    // the milliseconds until a present that still waits is due, or -1 when none waits.
    int present_if_due(const pc::VideoAdapter& video);

    // Becomes readable when the window system has events; -1 when the driver offers none, and
    // the host must then look again after a short time.
    int event_fd() const { return event_fd_; }

  private:
    using Clock = std::chrono::steady_clock;

    explicit Window(SDL_Window* window);
    void take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys);
    void take_text(const char* utf8, KeystrokeQueue& keys);
    void toggle_full_screen();
    void present(const pc::VideoAdapter& video);

    SDL_Window* window_;
    // The window's picture as painted, in 0x00RRGGBB pixels, and the same as an SDL surface.
    std::vector<std::uint32_t> canvas_;
    SDL_Surface* canvas_surface_ = nullptr;
    Painter painter_;
    int event_fd_ = -1;
    Clock::duration refresh_interval_;
    Clock::time_point last_present_{};
    std::uint32_t presented_revision_ = 0;
    // Set when the window system lost or resized the window's contents.
    bool needs_present_ = true;
    bool is_closed_ = false;
    WindowKeyboard keyboard_;
};

}  // namespace host
