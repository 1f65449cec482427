#pragma once

#include <SDL.h>

#include <memory>

#include "host/sdl_window/presenter.hpp"

namespace host::sdl_window {

// On Wayland, the picture painted straight into buffers of memory shared with the compositor
// (wl_shm) and attached to SDL's own surface of the window, which keeps its shell role,
// decorations, keys and resizing: no renderer, no graphics library. None where the compositor
// offers no wl_shm, on other window systems, and where the program is built without Wayland's
// library.
#ifdef PENTRAIL_WAYLAND
std::unique_ptr<Presenter> shared_memory_presenter(SDL_Window* window);
#else
inline std::unique_ptr<Presenter> shared_memory_presenter(SDL_Window*) {
    return nullptr;
}
#endif

}  // namespace host::sdl_window
