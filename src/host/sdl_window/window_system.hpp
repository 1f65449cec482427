#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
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
// queue, and become SDL's key events (key down, its text, key up) only as the program takes them,
// made here rather than by SDL's X11 driver: at each key release that looks through Xlib's whole
// queue for the press of an auto-repeat, and reads the connection for it, so that a flood of
// waiting keys cost as many reads as keys. The keys are made as SDL makes them: each key by its
// position, SDL's modifiers, the text of the user's layout, and a press of a key already down as
// its auto-repeat (the server reports no release between, as SDL asks it). Elsewhere, nothing
// is held.
void hold_back_key_events(SDL_Window* window);
bool has_held_keys();
// Appends the SDL events of the oldest held key events, at most `most` of them, to `events`.
void take_held_key_events(std::size_t most, std::deque<SDL_Event>& events);
// Reads the keys' positions again, after SDL reported a change of the keyboard's mapping.
void read_key_positions_again();
// Whether Xlib's queue holds events read from the server for SDL's next pump.
bool has_queued_events();
#else
// Built without Xlib, the program leaves the X server's going away to Xlib's own handler, which
// exits with status 1, and holds no key events: SDL's X11 driver makes them.
inline void set_latin1_title(SDL_Window*, const char*) {}
inline void end_quietly_when_the_window_system_goes_away() {}
inline void hold_back_key_events(SDL_Window*) {}
inline bool has_held_keys() {
    return false;
}
inline void take_held_key_events(std::size_t, std::deque<SDL_Event>&) {}
inline void read_key_positions_again() {}
inline bool has_queued_events() {
    return false;
}
#endif

}  // namespace host::sdl_window
