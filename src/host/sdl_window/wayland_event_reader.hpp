#pragma once

#include <wayland-client.h>

#include <memory>

#include "window_system.hpp"

namespace host::sdl_window {

// The events of the connection `display` read by a thread of the program's own as soon as they
// come, into the client library's queues, where the main thread dispatches them (see
// EventReader): for SDL's Wayland window and for the program's own.
std::unique_ptr<EventReader> read_wayland_events(wl_display* display);

}  // namespace host::sdl_window
