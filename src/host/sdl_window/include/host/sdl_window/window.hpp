#pragma once

#include <SDL.h>

#include <bitset>
#include <memory>
#include <vector>

#include "host/keys/keystroke_queue.hpp"
#include "host/picture/painter.hpp"
#include "host/picture/window_updates.hpp"
#include "host/posix/polled_output.hpp"
#include "host/sdl_window/presenter.hpp"
#include "host/sdl_window/keyboard.hpp"
#include "pc/video_adapter.hpp"

namespace host::sdl_window {

// The display: an SDL window that shows the video adapter's 320x200 picture in the 4:3 shape of
// the monitor it was made for, inside a border of the border colour, and turns its key events
// into keystrokes. It paints its picture itself and sends the window system only what changed.
class Window : public PolledOutput {
  public:
    // The window, when a window system is reachable; none otherwise.
    static std::unique_ptr<Window> open();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return is_closed_; }
    // Also presents the whole window again after the window system exposed or resized it, and
    // saves the picture when Print Screen asked for it.
    int present_if_due(const pc::VideoAdapter& video) override;
    // The window system's connection; some drivers offer none.
    int event_fd() const override { return event_fd_; }
    // Also while a key is held where SDL makes its auto-repeat itself, when it is looked at.
    bool needs_polling() const override {
        return event_fd_ < 0 || (repeats_when_looked_at_ && keys_held_.any());
    }

  private:
    Window(SDL_Window* window, std::unique_ptr<Presenter> presenter);
    void take_window_event(const SDL_Event& event);
    void take_key_event(const SDL_Event& event, KeystrokeQueue& keys);
    void take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys);
    void take_text(const char* utf8, KeystrokeQueue& keys);
    void toggle_full_screen();
    int present_picture_if_due(const pc::VideoAdapter& video);
    void present(const pc::VideoAdapter& video);
    // Saves the picture as shown and says in the title, for a while, how that went.
    void save_picture(const pc::VideoAdapter& video);
    // Puts the plain title back once its message has been shown long enough; the milliseconds
    // until then, or -1.
    int restore_title_if_due();

    SDL_Window* window_;
    // The window's picture as painted, in 0x00RRGGBB pixels, and where it is shown.
    std::vector<std::uint32_t> canvas_;
    std::unique_ptr<Presenter> presenter_;
    Painter painter_;
    int event_fd_ = -1;
    WindowUpdates updates_;
    bool is_closed_ = false;
    Keyboard keyboard_;
    // The keys held down now; SDL's Wayland driver makes their auto-repeat when it is looked at.
    std::bitset<SDL_NUM_SCANCODES> keys_held_;
    bool repeats_when_looked_at_ = false;
};

}  // namespace host::sdl_window
