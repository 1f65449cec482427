#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "host/bios_keys.hpp"
#include "pc/keystroke.hpp"

namespace host {

// The keystroke of Alt+Enter, which the window keeps for itself to switch full screen.
inline constexpr pc::Keystroke alt_enter = *bios::enter.alt;

// Turns the keyboard events of an SDL window into the keystrokes a PC BIOS with a 101/102-key
// keyboard delivers: the set-1 scan code of the key's position and the character code.
// Feed it every event in the order SDL sends them; `modifiers` is the event's SDL_Keymod state.
class WindowKeyboard {
  public:
    // The keystroke of a key press or auto-repeat; none when the key gives no keystroke, or when
    // its character is still to come from the text input that follows.
    std::optional<pc::Keystroke> key_down(SDL_Scancode key, Uint16 modifiers);

    // The keystroke of one code point of an SDL text input event (the caller decodes its UTF-8):
    // the character in code page 437 with the scan code of the key pressed just before it, or 0
    // when no key-down precedes it. None when the character is outside the code page or the key
    // already gave its keystroke.
    std::optional<pc::Keystroke> text_input(char32_t character);

    // The character code typed in decimal with Alt and the keypad digits, when `key` is the
    // released Alt key; none otherwise.
    std::optional<pc::Keystroke> key_up(SDL_Scancode key);

  private:
    // The scan code the next text input pairs with; none when the key-down before it has
    // already given its keystroke.
    std::optional<std::uint8_t> text_scan_code_ = 0;
    // The character code entered so far with Alt and the keypad digits, 0 for none.
    std::uint8_t alt_code_ = 0;
};

}  // namespace host
