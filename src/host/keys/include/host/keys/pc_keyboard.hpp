#pragma once

#include <cstdint>
#include <optional>

#include "host/keys/bios_keys.hpp"
#include "pc/keystroke.hpp"

namespace host {

// A key of the PC keyboard as a device's key code names it: a key of the typing area, a key
// whose keystrokes the BIOS fixes, an Alt key, or (all empty) no key the BIOS knows.
struct PcKey {
    const bios::TypingKey* typing = nullptr;
    const bios::KeyForms* fixed = nullptr;
    bool is_alt = false;
};

// The modifier state as the BIOS sees it. AltGr counts as an Alt for the keys with fixed
// keystrokes but selects the layout's character on a typing key.
struct Held {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool alt_gr = false;
    bool num_lock = false;
};

// The keystroke of Alt+Enter, which the window and the page keep for themselves to switch full
// screen.
inline constexpr pc::Keystroke alt_enter = *bios::enter.alt;

// Whether a press of `key` is the BIOS's own Print Screen (the key without Ctrl or Alt), which
// never reaches the type-ahead buffer: the hosts save the picture instead.
constexpr bool prints_the_screen(PcKey key, Held held) {
    return key.fixed == &bios::print_screen && !held.ctrl && !held.alt;
}

// Turns a device's key presses, the characters they type in the user's layout and its key
// releases into the keystrokes a PC BIOS with a 101/102-key keyboard delivers: the set-1 scan
// code of the key's position and the character code. Feed it every event in the order they came.
class PcKeyboard {
  public:
    // The keystroke of a key press or auto-repeat; none when the key gives no keystroke, or when
    // its character is still to come from the text input that follows.
    std::optional<pc::Keystroke> key_down(PcKey key, Held held);

    // The keystroke of one character typed (a Unicode code point): the character in code page
    // 437 with the scan code of the key pressed just before it, or 0 when no key-down precedes
    // it. None when the character is outside the code page or the key already gave its
    // keystroke.
    std::optional<pc::Keystroke> text_input(char32_t character);

    // The character code typed in decimal with Alt and the keypad digits, when `key` is the
    // released Alt key; none otherwise.
    std::optional<pc::Keystroke> key_up(PcKey key);

  private:
    // The scan code the next text input pairs with; none when the key-down before it has
    // already given its keystroke.
    std::optional<std::uint8_t> text_scan_code_ = 0;
    // The character code entered so far with Alt and the keypad digits, 0 for none.
    std::uint8_t alt_code_ = 0;
};

}  // namespace host
