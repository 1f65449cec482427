#pragma once

namespace host::sdl_window {

#ifdef PENTRAIL_WAYLAND
// Whether the Wayland compositor that the environment names has what a window of the program
// needs: a compositor, a shell (xdg_wm_base) and a seat with a keyboard. Asked with one
// connection of its own, before SDL touches the compositor: some compositors without a seat
// crash SDL's Wayland driver.
bool is_wayland_usable();
#else
// Built without the Wayland client library, the program cannot ask the compositor first, and so
// does not hand it to SDL's Wayland driver: the window opens through X11 (XWayland, say) or on a
// Linux console.
inline bool is_wayland_usable() {
    return false;
}
#endif

}  // namespace host::sdl_window
