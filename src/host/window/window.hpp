#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>

#include "host/keystroke_queue.hpp"
#include "host/window/keystroke_map.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The display: an SDL window that shows the video adapter's 320x200 picture in the 4:3 shape of
// the monitor it was made for, inside a border of the border colour, and turns its key events
// into keystrokes.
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

    Window(SDL_Window* window, SDL_Renderer* renderer);
    void take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys);
    void take_text(const char* utf8, KeystrokeQueue& keys);
    void toggle_full_screen();
    void present(const pc::VideoAdapter& video);
    void upload_picture(const pc::VideoAdapter& video);
    void fit_scaled_picture(int width, int height);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;  // 320x200, one texel a pixel
    SDL_Texture* scaled_ = nullptr;   // the picture scaled up by whole numbers
    int scale_x_ = 0;
    int scale_y_ = 0;
    int event_fd_ = -1;
    Clock::duration refresh_interval_;
    Clock::time_point last_present_{};
    std::uint32_t presented_revision_ = 0;
    bool needs_present_ = true;
    bool is_closed_ = false;
    WindowKeyboard keyboard_;
};

}  // namespace host
