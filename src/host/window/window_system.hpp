#pragma once

#include <SDL.h>

namespace host {

// The file descriptor of the window system's connection behind an SDL window: readable when it
// has events. -1 for drivers that do not show one.
int window_system_fd(SDL_Window* window);

}  // namespace host
