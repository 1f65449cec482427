#pragma once

#include <cstdlib>

namespace host::sdl_window {

// Whether the environment variable `variable` is set to a value that is not empty: how a window
// system's address (DISPLAY, WAYLAND_DISPLAY) is named to its clients.
inline bool is_set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace host::sdl_window
