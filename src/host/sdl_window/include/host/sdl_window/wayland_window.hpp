#pragma once

#include <memory>

#include "host/posix/polled_output.hpp"

namespace host::sdl_window {

#ifdef PENTRAIL_WAYLAND
// The display as a window of the program's own on the Wayland compositor that the environment
// names, made with Wayland's client library alone: the picture painted straight into buffers of
// memory shared with the compositor, no graphics library. None where the environment also names
// an X server, whose window SDL makes, and when the compositor lacks what the window needs: a
// compositor, wl_shm, a shell (xdg_wm_base) and a seat with a keyboard.
std::unique_ptr<PolledOutput> open_wayland_window();
#else
inline std::unique_ptr<PolledOutput> open_wayland_window() {
    return nullptr;
}
#endif

}  // namespace host::sdl_window
