#pragma once

#include <SDL_scancode.h>
#include <X11/Xlib.h>

#include <array>

namespace host::sdl_window {

// SDL's scancode of each X key code, by the key's position on the keyboard: the name that the
// server's keymap gives the key (XKB's key names, as xkeyboard-config's keycodes files name them:
// <AC01> is the key in the place of A on a US keyboard, whatever the layout types with it).
// Key codes of keys of no such position, and where the server has no XKB, are
// SDL_SCANCODE_UNKNOWN.
using ScancodesOfKeyCodes = std::array<SDL_Scancode, 256>;
ScancodesOfKeyCodes scancodes_by_key_position(::Display* display);

}  // namespace host::sdl_window
