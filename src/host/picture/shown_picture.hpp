#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/picture/colours.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The picture as the display shows it at one moment, for saving: its 320x200 pixel values and
// the four colours they show, without the border.
struct ShownPicture {
    explicit ShownPicture(const pc::VideoAdapter& video) {
        for (std::uint8_t value = 0; value < colours.size(); ++value) {
            colours[value] = adapter_colours[video.shown_colour(value)];
        }
        const std::span<const std::uint8_t> surface = video.surface();
        std::copy(surface.begin(), surface.end(), pixels.begin());
    }

    std::array<Rgb, 4> colours{};
    std::array<std::uint8_t, pc::surface_width * pc::surface_height> pixels{};
};

}  // namespace host
