#pragma once

#include <array>
#include <cstdint>

#include "host/picture/colours.hpp"

namespace host {

// The entries 16 to 255 of the 256-colour palette that terminals share by convention: a cube of
// six levels of red, green and blue, then a ramp of 24 greys. The first 16 entries follow the
// user's colour theme, so they are never used.
constexpr Rgb palette_256_colour(int entry) {
    constexpr std::array<std::uint8_t, 6> cube_levels = {0, 95, 135, 175, 215, 255};
    constexpr int cube_start = 16;
    constexpr int grey_start = 232;
    if (entry >= grey_start) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (entry - grey_start));
        return {grey, grey, grey};
    }
    const int cube = entry - cube_start;
    return {cube_levels[static_cast<std::size_t>(cube / 36)],
            cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
            cube_levels[static_cast<std::size_t>(cube % 6)]};
}

constexpr int squared_distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// The entry of the cube or the grey ramp nearest to `colour`; the lower entry of two as near.
constexpr std::uint8_t nearest_palette_256_entry(Rgb colour) {
    int nearest = 16;
    for (int entry = 17; entry < 256; ++entry) {
        if (squared_distance(palette_256_colour(entry), colour) <
            squared_distance(palette_256_colour(nearest), colour)) {
            nearest = entry;
        }
    }
    return static_cast<std::uint8_t>(nearest);
}

// The nearest palette entry of each of the sixteen colour numbers.
inline constexpr std::array<std::uint8_t, 16> palette_256_entries = [] {
    std::array<std::uint8_t, 16> entries{};
    for (std::size_t number = 0; number < entries.size(); ++number) {
        entries[number] = nearest_palette_256_entry(adapter_colours[number]);
    }
    return entries;
}();

}  // namespace host
