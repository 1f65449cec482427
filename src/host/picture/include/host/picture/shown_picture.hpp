#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/picture/colours.hpp"
#include "host/picture/shown_colours.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The picture as the display shows it at one moment, for saving: its 320x200 pixel values and
// the four colours they show, without the border.
struct ShownPicture {
    explicit ShownPicture(const pc::VideoAdapter& video) {
        const std::array<std::uint8_t, 4> shown = shown_colours(video).pixel;
        std::transform(shown.begin(), shown.end(), colours.begin(),
                       [](std::uint8_t colour) { return adapter_colours[colour]; });
        const std::span<const std::uint8_t> surface = video.surface();
        std::copy(surface.begin(), surface.end(), pixels.begin());
    }

    std::array<Rgb, 4> colours{};
    std::array<std::uint8_t, pc::surface_width * pc::surface_height> pixels{};
};

}  // namespace host
