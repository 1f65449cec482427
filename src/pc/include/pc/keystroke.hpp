#pragma once

#include <cstdint>

namespace pc {

// One keystroke as the PC keyboard service delivers it: a 16-bit word with the key's scan code
// in the high byte and its character code in the low byte (0 for an extended key).
struct Keystroke {
    std::uint16_t word = 0;

    static constexpr Keystroke of(std::uint8_t scan_code, std::uint8_t character_code) {
        return Keystroke{static_cast<std::uint16_t>(scan_code << 8 | character_code)};
    }
    constexpr std::uint8_t scan_code() const { return static_cast<std::uint8_t>(word >> 8); }
    constexpr std::uint8_t character_code() const { return static_cast<std::uint8_t>(word); }

    friend constexpr bool operator==(Keystroke, Keystroke) = default;
};

// The entry the keyboard service puts into the type-ahead buffer for Ctrl+Break.
inline constexpr Keystroke ctrl_break{0x0000};

}  // namespace pc
