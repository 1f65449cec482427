#pragma once

#include <array>
#include <cstdint>

#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/picture.hpp"

namespace terminal_test {

// A picture with every pixel value in runs of many lengths, single pixels among them, and
// distinct values in its corners, showing `colours` inside `border`.
inline host::Picture patterned_picture(std::array<std::uint8_t, 4> colours, std::uint8_t border) {
    host::Picture picture;
    picture.colours = colours;
    picture.border = border;
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            const int run = 1 + (y * 7 + x / 13) % 11;
            picture.pixels[static_cast<std::size_t>(y * pc::surface_width + x)] =
                static_cast<std::uint8_t>((x / run + y / 3) % 4);
        }
    }
    picture.pixels.front() = 1;
    picture.pixels[pc::surface_width - 1] = 2;
    picture.pixels[picture.pixels.size() - pc::surface_width] = 3;
    picture.pixels.back() = 0;
    return picture;
}

// The colour number that dot (x, y) shows: the border's outside the scaled picture.
inline std::uint8_t expected_dot(const host::Picture& picture, const host::Layout& layout, int x,
                                 int y) {
    const int picture_x = x - layout.left;
    const int picture_y = y - layout.top;
    if (picture_x < 0 || picture_y < 0 || picture_x >= pc::surface_width * layout.x_factor ||
        picture_y >= pc::surface_height * layout.y_factor) {
        return picture.border;
    }
    const int pixel = picture_y / layout.y_factor * pc::surface_width + picture_x / layout.x_factor;
    return picture.colours[picture.pixels[static_cast<std::size_t>(pixel)]];
}

}  // namespace terminal_test
