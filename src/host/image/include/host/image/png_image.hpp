#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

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

// The fewest bits a pixel of an indexed PNG with `colours` palette entries needs.
constexpr int bit_depth_for(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// `image` as an indexed PNG with as few bits a pixel as its palette needs and, where its pixels
// are not square, a pHYs chunk of their shape, its rows compressed. Throws std::bad_alloc when
// memory runs out.
std::vector<std::uint8_t> png_of(const IndexedImage& image);

// Writes png_of(`image`) to `file`; false when it could not be written whole.
bool write_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
