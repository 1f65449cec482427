#pragma once

#include <cstdint>

namespace host {

// Where the user asked for the picture to be shown.
enum class DisplayKind : std::uint8_t {
    automatic,  // the first of the others, in this order, that can be shown here
    window,
    kitty,
    sixel,
    half_blocks,
    sextants,
    braille,
    none,  // a PC without colour graphics
};

}  // namespace host
