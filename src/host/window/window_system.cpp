// Kept apart because the X11 headers that SDL's window-manager info brings in define macros
// (None, Bool, Status) that clash with ordinary code.
#define SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_WAYLAND
#include "host/window/window_system.hpp"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdlib>

namespace host {

int window_system_fd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        return -1;
    }
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            return ConnectionNumber(info.info.x11.display);
        case SDL_SYSWM_WAYLAND:
            return wl_display_get_fd(info.info.wl.display);
        default:
            return -1;
    }
}

namespace {

// Called by Xlib when the connection to the X server is lost; it must not return.
int end_process(Display*) {
    std::quick_exit(0);
}

}  // namespace

void end_quietly_when_the_window_system_goes_away() {
    XSetIOErrorHandler(end_process);
}

}  // namespace host
