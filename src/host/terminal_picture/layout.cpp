#include "host/terminal_picture/layout.hpp"

#include <algorithm>

#include "host/picture/monitor_shape.hpp"
#include "pc/video_adapter.hpp"

namespace host {
namespace {

// The largest whole number `n` for which the picture in pixels of `n * x_step` by `n * y_step`
// dots, with a border as wide as one of them and at least `border`, fits `space`.
int largest_multiple(Size space, Size border, int x_step, int y_step) {
    const auto largest = [](int room, int minimum_border, int picture, int step) {
        return std::min(room / ((picture + 2) * step),
                        (room - 2 * minimum_border) / (picture * step));
    };
    return std::min(largest(space.width, border.width, pc::surface_width, x_step),
                    largest(space.height, border.height, pc::surface_height, y_step));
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

std::optional<Layout> fit_picture(Size space, Size border) {
    // Whole multiples of the pixel's shape on the monitor, 1.2 times as tall as wide, when they
    // fit; else square pixels.
    if (const int n = largest_multiple(space, border, pixel_shape.width, pixel_shape.height);
        n > 0) {
        return centred(space, n * pixel_shape.width, n * pixel_shape.height);
    }
    if (const int n = largest_multiple(space, border, 1, 1); n > 0) {
        return centred(space, n, n);
    }
    return std::nullopt;
}

}  // namespace host
