#pragma once

#include <SDL.h>

namespace host {

// The file descriptor of the window system's connection behind an SDL window: readable when it
// has events. -1 for drivers that do not show one.
int window_system_fd(SDL_Window* window);

// When the X server goes away, the process ends at once with status 0 and its quick-exit
// handlers run (the terminal is given back), instead of Xlib's exit with status 1.
void end_quietly_when_the_window_system_goes_away();

}  // namespace host
