#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <optional>

#include "host/keys/pc_keyboard.hpp"
#include "pc/keystroke.hpp"

namespace host::sdl_window {

// Turns the keyboard events of an SDL window into the keystrokes a PC BIOS with a 101/102-key
// keyboard delivers. Feed it every event in the order SDL sends them; `modifiers` is the event's
// SDL_Keymod state.
class Keyboard {
  public:
    // The keystroke of a key press or auto-repeat; none when the key gives no keystroke, or when
    // its character is still to come from the text input that follows.
    std::optional<pc::Keystroke> key_down(SDL_Scancode key, Uint16 modifiers);
    // The keystroke of one code point of an SDL text input event (the caller decodes its UTF-8).
    std::optional<pc::Keystroke> text_input(char32_t character);
    // The character code typed with Alt and the keypad digits, when `key` is the released Alt.
    std::optional<pc::Keystroke> key_up(SDL_Scancode key);
    // Whether the press is Print Screen, which saves the picture.
    static bool prints_the_screen(SDL_Scancode key, Uint16 modifiers);

  private:
    PcKeyboard keyboard_;
};

}  // namespace host::sdl_window
