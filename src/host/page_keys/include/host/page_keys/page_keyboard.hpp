#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/keys/pc_keyboard.hpp"
#include "pc/keystroke.hpp"

namespace host {

// The kinds of event that the page queues for the program.
enum class PageEvent : std::uint8_t { none, key_down, key_up, resized, save_picture };

// The modifier keys and lock states that a browser's keyboard event reports, as bits.
struct PageModifiers {
    static constexpr std::uint8_t shift = 0x01;
    static constexpr std::uint8_t ctrl = 0x02;
    static constexpr std::uint8_t alt = 0x04;
    static constexpr std::uint8_t alt_graph = 0x08;
    static constexpr std::uint8_t num_lock = 0x10;

    std::uint8_t bits = 0;
};

// Turns a web page's keyboard events into the keystrokes a PC BIOS with a 101/102-key keyboard
// delivers: `KeyboardEvent.code` names the key's position, which gives the scan code, and
// `KeyboardEvent.key`, when it is one character, is the character the user's layout types.
class PageKeyboard {
  public:
    // The keystroke of a key press or auto-repeat. `character` is the event's one character
    // (a Unicode code point), 0 when its key names no character ("Enter", "Shift", "Dead").
    std::optional<pc::Keystroke> key_down(std::string_view code, char32_t character,
                                          PageModifiers modifiers);
    // The character code typed with Alt and the keypad digits, when `code` is the released Alt.
    std::optional<pc::Keystroke> key_up(std::string_view code);
    // Whether the press is Print Screen, which saves the picture.
    static bool prints_the_screen(std::string_view code, PageModifiers modifiers);
    // The code of the typing key that types `character` without Shift; empty for none.
    static std::string_view code_of(char character);

  private:
    PcKeyboard keyboard_;
};

}  // namespace host
