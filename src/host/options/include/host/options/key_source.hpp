#pragma once

#include <cstdint>

namespace host {

// Where the user asked the keys to come from.
enum class KeySource : std::uint8_t {
    automatic,  // standard input when it is redirected, else the keyboard
    keyboard,   // the keyboard (the window's, or the terminal's), whatever standard input is
};

}  // namespace host
