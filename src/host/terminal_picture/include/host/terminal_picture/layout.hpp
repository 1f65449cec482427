#pragma once

#include <optional>

#include "host/picture/painter.hpp"

namespace host {

// Where the scaled picture sits in an area: each of its pixels `x_factor` dots wide and
// `y_factor` dots tall, with borders of `left`, `top`, `right` and `bottom` dots around it.
struct Layout {
    int x_factor;
    int y_factor;
    int left;
    int top;
    int right;
    int bottom;

    int width() const;
    int height() const;
    friend bool operator==(const Layout&, const Layout&) = default;
};

// The layout that fills `space` with the picture as large as it fits, centred, with a border on
// every side at least one scaled pixel and at least `border` dots wide: in the 4:3 shape of its
// monitor (each pixel 1.2 times as tall as wide) where whole-number factors allow it, otherwise
// with square pixels. None when the picture does not fit even unscaled.
std::optional<Layout> fit_picture(Size space, Size border = {1, 1});

}  // namespace host
