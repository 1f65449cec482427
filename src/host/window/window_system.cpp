// Kept apart because the X11 headers that SDL's window-manager info brings in define macros
// (None, Bool, Status) that clash with ordinary code.
#define SDL_VIDEO_DRIVER_X11
#include "host/window/window_system.hpp"

#include <SDL_syswm.h>

namespace host {

int window_system_fd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace host
