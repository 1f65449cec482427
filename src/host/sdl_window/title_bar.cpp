#include "title_bar.hpp"

#include <algorithm>
#include <cstdlib>

namespace host::sdl_window::title_bar {
namespace {

constexpr std::uint32_t bar_colour = 0x303030;
constexpr std::uint32_t box_colour = 0x8C2A2A;
constexpr std::uint32_t cross_colour = 0xE0E0E0;
// The cross's arms end this far from the box's edges, and are this thick, in the compositor's
// coordinates.
constexpr int cross_margin = 7;
constexpr int cross_thickness = 2;

// Whether (`x`, `y`), from the box's top left corner, is on one of the cross's diagonals.
bool is_on_the_cross(int x, int y, int side, int scale) {
    const int margin = cross_margin * scale;
    if (x < margin || y < margin || x >= side - margin || y >= side - margin) {
        return false;
    }
    const int reach = cross_thickness * scale / 2 + 1;
    return std::abs(x - y) < reach || std::abs(x + y - (side - 1)) < reach;
}

std::uint32_t colour_at(int x, int y, int box_left, int side, int scale) {
    if (x < box_left) {
        return bar_colour;
    }
    return is_on_the_cross(x - box_left, y, side, scale) ? cross_colour : box_colour;
}

}  // namespace

Part part_at(double x, double y, int width) {
    if (y < 0 || y >= height || x < 0 || x >= width) {
        return Part::outside;
    }
    return x >= width - height ? Part::close_box : Part::bar;
}

void paint(Canvas canvas, int scale) {
    const int side = std::min(height * scale, canvas.width);
    const int box_left = canvas.width - side;
    for (int y = 0; y < canvas.height; ++y) {
        std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch;
        for (int x = 0; x < canvas.width; ++x) {
            row[x] = colour_at(x, y, box_left, side, scale);
        }
    }
}

}  // namespace host::sdl_window::title_bar
