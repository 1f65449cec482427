#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/picture/painter.hpp"
#include "host/terminal_picture/layout.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// What the terminal is to show: the 320x200 pixel values row by row, the colour number each
// pixel value shows and the border's colour number.
struct Picture {
    std::array<std::uint8_t, pc::surface_width * pc::surface_height> pixels{};
    std::array<std::uint8_t, 4> colours{};
    std::uint8_t border = 0;
    friend bool operator==(const Picture&, const Picture&) = default;
};

Picture picture_of(const pc::VideoAdapter& video);

// The colour numbers of dot row `y` of the picture scaled and framed by `layout`, written to
// `row`, which is `layout.width()` long.
void scale_row(const Picture& picture, const Layout& layout, int y, std::span<std::uint8_t> row);

// The smallest rectangle of the dots of `layout` that holds every dot whose pixel or colour
// differs between `shown` and `next`: all of them when a colour differs, none when nothing does.
Rectangle changed_dots(const Picture& shown, const Picture& next, const Layout& layout);

}  // namespace host
