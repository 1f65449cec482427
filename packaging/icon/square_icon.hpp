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

// Around the drawing, the plain icon leaves a margin of an eighth of the drawing's size on every
// side; the maskable icon none, as all outside its safe circle is margin.
enum class Margin { eighth, none };

// The square part of the picture around what is drawn on it, with `margin`; around the pen's home
// when nothing is drawn.
SquareArea drawn_area(const host::ShownPicture& picture, Margin margin = Margin::eighth);

// `area` of the picture as a `size` x `size` image of pixel values. Each icon pixel takes the
// highest pixel value under it, so that a one-pixel line survives at every size.
std::vector<std::uint8_t> square_icon(const host::ShownPicture& picture, SquareArea area, int size);

// The same as a maskable icon of `size` x `size`, which a launcher may cut to any shape that holds
// the circle of radius 40 % of the size around its centre: `area` (best without a margin) shrunk
// into the largest square within that circle, centred on a square of pixel value 0, the
// picture's background.
std::vector<std::uint8_t> maskable_icon(const host::ShownPicture& picture, SquareArea area,
                                        int size);

}  // namespace icon
