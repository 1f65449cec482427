#pragma once

#include <array>
#include <charconv>
#include <string>

namespace host {

// Appends `value` in decimal digits, as escape sequences carry their numbers.
inline void append_decimal(std::string& out, int value) {
    std::array<char, 12> digits;
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    out.append(digits.begin(), end);
}

}  // namespace host
