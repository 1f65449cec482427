#pragma once

#include <cstdint>
#include <optional>

#include "host/keys/pc_keyboard.hpp"
#include "pc/keystroke.hpp"

namespace host::win32 {

// A key of a Windows key message by its position: the set-1 scan code that the message carries
// in bits 16 to 23 of its lParam, with 0xE000 added for an extended key (bit 24).
using WindowsKey = std::uint16_t;

constexpr WindowsKey windows_key_of(std::uint8_t scan_code, bool is_extended) {
    return static_cast<WindowsKey>(scan_code | (is_extended ? 0xE000 : 0));
}

// Pause and Print Screen, which are named by their virtual keys instead: Windows gives Pause the
// scan code of Num Lock without the extended bit, and Print Screen another one with Alt.
inline constexpr WindowsKey pause_key = 0xE11D;
inline constexpr WindowsKey print_screen_key = 0xE037;

// The keys held, by side, as Windows reports them.
struct WindowsModifiers {
    bool shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
    bool num_lock = false;
};

// The modifier state as the BIOS sees it. AltGr is the right Alt, to which Windows adds a left Ctrl
// of its own on the layouts that have one.
constexpr Held held_of(WindowsModifiers held) {
    return {
        .shift = held.shift,
        .ctrl = held.right_ctrl || (held.left_ctrl && !held.right_alt),
        .alt = held.left_alt || held.right_alt,
        .alt_gr = held.right_alt,
        .num_lock = held.num_lock,
    };
}

// Turns the key messages of a Windows window (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_KEYUP and
// WM_SYSKEYUP) into the keystrokes a PC BIOS with a 101/102-key keyboard delivers. Feed it every
// message in the order they came; `held` is the modifier state of the message.
class Keyboard {
  public:
    // The keystroke of a key press or auto-repeat; none when the key gives no keystroke, or when
    // its character is still to come from the WM_CHAR that follows.
    std::optional<pc::Keystroke> key_down(WindowsKey key, Held held);
    // The keystroke of one character of WM_CHAR (a Unicode code point).
    std::optional<pc::Keystroke> character(char32_t character);
    // The character code typed with Alt and the keypad digits, when `key` is the released Alt.
    std::optional<pc::Keystroke> key_up(WindowsKey key);
    // Whether the press is Print Screen, which saves the picture.
    static bool prints_the_screen(WindowsKey key, Held held);

  private:
    PcKeyboard keyboard_;
};

}  // namespace host::win32
