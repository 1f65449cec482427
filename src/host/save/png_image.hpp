#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "host/picture/colours.hpp"

namespace host {

// An image of palette entries, one byte a pixel, row by row, whose pixels may be taller than
// wide: `across` pixels a unit across for every `down` pixels a unit down.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    std::span<const Rgb> palette;
    std::uint32_t across = 1;
    std::uint32_t down = 1;
};

// Writes `image` to `file` as an indexed PNG with as few bits a pixel as its palette needs and a
// pHYs chunk of its pixels' shape. False when libpng could not write it whole.
bool write_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
