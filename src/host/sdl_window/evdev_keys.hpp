#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace host::sdl_window {

// The SDL scan code of the key at the position that a Linux input event code (KEY_*, as a
// Wayland compositor sends it in wl_keyboard.key) names; SDL_SCANCODE_UNKNOWN for keys the
// program does not know.
SDL_Scancode scancode_of_evdev_key(std::uint32_t code);

}  // namespace host::sdl_window
