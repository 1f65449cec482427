#pragma once

namespace host::sdl_window {

// Whether the Wayland compositor that the environment names has what a window of the program
// needs: a compositor, a shell (xdg_wm_base) and a seat with a keyboard. Asked with one
// connection of its own, before SDL touches the compositor: some compositors without a seat
// crash SDL's Wayland driver.
bool is_wayland_usable();

}  // namespace host::sdl_window
