#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>

namespace host::sdl_window {

// What SDL does not give of the window system behind its window, from the window system's own
// library where the program is built with it: Xlib (PENTRAIL_X11), Wayland's client library
// (PENTRAIL_WAYLAND).

// The file descriptor of the window system's connection behind an SDL window: readable when it
// has events. -1 for drivers that do not show one, and for a window system whose library the
// program is built without: such a window is polled.
int window_system_fd(SDL_Window* window);
// The graphics device's file descriptor behind a window on a Linux console; -1 elsewhere.
int graphics_device_fd(SDL_Window* window);

// The window system's events read by a thread of the program's own as soon as they come, into
// the window system's library, where SDL's pump finds them: a Wayland compositor keeps only a
// small buffer of events for each client and drops a client whose buffer fills, so a program
// that is behind (busy, or under a burst of keys) must still read them at once. On Wayland only;
// none elsewhere, or where the program is built without Wayland's library.
class EventReader {
  public:
    static std::unique_ptr<EventReader> for_window(SDL_Window* window);
    virtual ~EventReader() = default;
    // Becomes readable when events were read, until `take_notice`: the descriptor to wait on
    // instead of the connection, which the reader empties.
    virtual int notice_fd() const = 0;
    virtual void take_notice() = 0;
};

#ifdef PENTRAIL_X11
// Sets the old title property, WM_NAME, as Latin-1 (its type STRING), each character beyond it
// as '?': SDL writes it the UTF-8 bytes of `utf8_title`, which show as other characters there.
// _NET_WM_NAME, which SDL sets, holds the title in UTF-8. Nothing on other window systems.
void set_latin1_title(SDL_Window* window, const char* utf8_title);

// When the X server goes away, the process ends at once with status 0 and its quick-exit
// handlers run (the terminal is given back), instead of Xlib's exit with status 1.
void end_quietly_when_the_window_system_goes_away();

// On X11, the key events read from the server wait here, in their order, instead of in Xlib's
// queue: at each key release SDL looks through that whole queue for the press of an auto-repeat,
// which makes a flood of waiting keys cost the square of their number, and then reads the
// connection twice when it found none (once where the release ends the queue). They go on to SDL
// a few at a time, each run ending with a release, by `let_held_keys_through_to_a_release`.
// Elsewhere, nothing is held.
void hold_back_key_events(SDL_Window* window);
bool has_held_keys();
// Puts the held key events up to the oldest release, at most `most`, the oldest first, where
// SDL's next pump, or the one going on, takes them; how many.
std::size_t let_held_keys_through_to_a_release(std::size_t most);
// Whether Xlib's queue holds events, read from the server or let through, for SDL's next pump.
bool has_queued_events();
#else
// Built without Xlib, the program leaves the X server's going away to Xlib's own handler, which
// exits with status 1, and holds no key events: they all wait in Xlib's queue for SDL.
inline void set_latin1_title(SDL_Window*, const char*) {}
inline void end_quietly_when_the_window_system_goes_away() {}
inline void hold_back_key_events(SDL_Window*) {}
inline bool has_held_keys() {
    return false;
}
inline std::size_t let_held_keys_through_to_a_release(std::size_t) {
    return 0;
}
inline bool has_queued_events() {
    return false;
}
#endif

}  // namespace host::sdl_window
