#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A key of the program that the page shows on the screen for touch, and what it does.
struct OnScreenKey {
    // In the order the page lays the keys out: the pen pad's, then the colour keys.
    enum class Does : std::uint8_t { up, left, down, right, clear, quit, colour };

    // The character it types, as the program reads it: a capital for a letter.
    char key;
    Does does;
    // The colour number that a colour key chooses.
    std::uint8_t colour = 0;
};

// How the page shows an on-screen key and which key events it delivers.
struct OnScreenKeyLook {
    // The `KeyboardEvent.code` of its PC key, and the character it types without Shift.
    std::string_view code;
    char32_t character;
    // What it shows, and its accessible name: the key's name and what it does, which holds what
    // it shows.
    std::string label;
    std::string name;
    // The pen pad's place for it, empty for a colour key.
    std::string_view area;
};

OnScreenKeyLook look_of(const OnScreenKey& key);

}  // namespace host
