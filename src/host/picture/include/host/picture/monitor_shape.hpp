#pragma once

#include <numeric>

#include "pc/video_adapter.hpp"

namespace host {

// A shape as a width to a height, in the smallest whole numbers.
struct Proportion {
    int width;
    int height;
};

// The monitor showed the picture 4 wide for 3 tall, whatever its number of pixels.
inline constexpr Proportion monitor_shape{4, 3};

// The shape of one of the 320x200 picture's pixels on that monitor: 5 wide for 6 tall, each
// pixel 1.2 times as tall as wide.
inline constexpr Proportion pixel_shape = [] {
    const int width = monitor_shape.width * pc::surface_height;
    const int height = monitor_shape.height * pc::surface_width;
    const int common = std::gcd(width, height);
    return Proportion{width / common, height / common};
}();

}  // namespace host
