#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/shown_picture.hpp"

namespace icon {

// A part of the picture that the monitor shows square: 6 pixels across for every 5 rows, as its
// pixels are 1.2 times as tall as wide.
struct SquareArea {
    int left;
    int top;
    int width;
    int height;
    friend bool operator==(const SquareArea&, const SquareArea&) = default;
};

// The square part of the picture around what is drawn on it, with a margin of an eighth of the
// drawing's size on every side; around the pen's home when nothing is drawn.
SquareArea drawn_area(const host::ShownPicture& picture);

// `area` of the picture as a `size` x `size` image of pixel values. Each icon pixel takes the
// highest pixel value under it, so that a one-pixel line survives at every size.
std::vector<std::uint8_t> square_icon(const host::ShownPicture& picture, SquareArea area, int size);

}  // namespace icon
