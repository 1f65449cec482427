#include "host/terminal/layout.hpp"

#include <algorithm>

#include "pc/video_adapter.hpp"

namespace host {
namespace {

// The picture with the narrowest border it may have: one scaled pixel on every side.
constexpr int framed_width = pc::surface_width + 2;
constexpr int framed_height = pc::surface_height + 2;

// The smallest factors that give each pixel the 4:3 monitor's shape, 1.2 times as tall as wide.
constexpr int monitor_x_factor = 5;
constexpr int monitor_y_factor = 6;

// The largest whole number `n` for which factors `n * x_step` by `n * y_step` fit `space`.
int largest_multiple(Size space, int x_step, int y_step) {
    return std::min(space.width / (framed_width * x_step), space.height / (framed_height * y_step));
}

Layout centred(Size space, int x_factor, int y_factor) {
    const int horizontal = space.width - pc::surface_width * x_factor;
    const int vertical = space.height - pc::surface_height * y_factor;
    return {.x_factor = x_factor,
            .y_factor = y_factor,
            .left = horizontal / 2,
            .top = vertical / 2,
            .right = horizontal - horizontal / 2,
            .bottom = vertical - vertical / 2};
}

}  // namespace

int Layout::width() const {
    return left + pc::surface_width * x_factor + right;
}

int Layout::height() const {
    return top + pc::surface_height * y_factor + bottom;
}

std::optional<Layout> fit_picture(Size space) {
    if (const int n = largest_multiple(space, monitor_x_factor, monitor_y_factor); n > 0) {
        return centred(space, n * monitor_x_factor, n * monitor_y_factor);
    }
    if (const int n = largest_multiple(space, 1, 1); n > 0) {
        return centred(space, n, n);
    }
    return std::nullopt;
}

}  // namespace host
