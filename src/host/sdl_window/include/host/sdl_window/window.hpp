#pragma once

#include <SDL.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "host/keys/keystroke_queue.hpp"
#include "host/posix/polled_output.hpp"
#include "host/posix/terminal.hpp"
#include "host/sdl_window/keyboard.hpp"
#include "host/sdl_window/presenter.hpp"
#include "host/window/window_picture.hpp"
#include "pc/video_adapter.hpp"

namespace host::sdl_window {

class ConsoleSwitch;
class EventReader;

// The display: an SDL window that shows the video adapter's 320x200 picture in the 4:3 shape of
// the monitor it was made for, inside a border of the border colour, and turns its key events
// into keystrokes. It paints its picture itself and sends the window system only what changed.
class Window : public PolledOutput, private NativeWindow, private WindowCommands {
  public:
    // The window, when a window system is reachable; none otherwise. At a virtual console the
    // keys come from `terminal`, the console's own.
    static std::unique_ptr<Window> open(Terminal& terminal);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return is_closed_; }
    // Also presents the whole window again after the window system exposed or resized it, and
    // saves the picture when Print Screen asked for it; nothing while another console shows.
    int present_if_due(const pc::VideoAdapter& video) override;
    // The window system's connection; some drivers offer none.
    int event_fd() const override { return event_fd_; }
    void note_events_ready() override { may_have_unread_events_ = true; }
    bool has_events_waiting() const override;
    // Also while a key is held where SDL makes its auto-repeat itself, when it is looked at.
    bool needs_polling() const override {
        return event_fd_ < 0 || (repeats_when_looked_at_ && keys_held_.any());
    }

  private:
    Window(SDL_Window* window, std::unique_ptr<Presenter> presenter,
           std::unique_ptr<ConsoleSwitch> console_switch);
    // SDL's event filter: a key event goes into the program's own queue, which has no bound,
    // rather than SDL's, which drops events beyond its room.
    static int keep_key_event(void* window, SDL_Event* event);
    // Whether SDL's pump would find events: in the connection since it was found readable or
    // since the window talked to the server, or in Xlib's queue.
    bool has_events_for_sdl() const;
    // Has SDL read and sort the window system's events, where some may wait.
    void pump_if_events_may_wait();
    void take_window_event(const SDL_Event& event);
    void take_key_event(const SDL_Event& event, KeystrokeQueue& keys);
    void take_key_down(const SDL_KeyboardEvent& key, KeystrokeQueue& keys);
    void take_text(const char* utf8, KeystrokeQueue& keys);

    // NativeWindow: the picture is painted where the presenter shows it.
    std::optional<Canvas> canvas() override { return presenter_->canvas(); }
    void show(Rectangle area) override;
    void set_title(const char* title) override;

    // WindowCommands.
    void save_picture() override { picture_.request_save(); }
    void switch_full_screen() override;

    SDL_Window* window_;
    // Where the picture is painted and shown.
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<EventReader> event_reader_;
    int event_fd_ = -1;
    WindowPicture picture_;
    bool is_closed_ = false;
    // Whether the connection may hold events not yet read into SDL: since the event loop found
    // it readable, and since the window talked to the server, whose answers Xlib waits for
    // (reading events that came before them, and maybe after); at first.
    bool may_have_unread_events_ = true;
    // The key events that SDL reported or that were made of held key events, oldest first, not
    // yet made keystrokes.
    std::deque<SDL_Event> key_events_;
    Keyboard keyboard_;
    // The keys held down now; SDL's Wayland driver makes their auto-repeat when it is looked at.
    std::bitset<SDL_NUM_SCANCODES> keys_held_;
    bool repeats_when_looked_at_ = false;
    // At a virtual console, its switches to other consoles; there the keys come from its
    // terminal, and the window's own key events are dropped. None for a window system's window.
    std::unique_ptr<ConsoleSwitch> console_switch_;
};

}  // namespace host::sdl_window
