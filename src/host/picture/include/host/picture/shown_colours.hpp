#pragma once

#include <array>
#include <cstdint>

#include "pc/video_adapter.hpp"

namespace host {

// The colour numbers that pixel values 0..3 and the border show at one moment.
struct ShownColours {
    std::array<std::uint8_t, 4> pixel{};
    std::uint8_t border = 0;
};

// The colour numbers that the video adapter's pixel values and border show now.
inline ShownColours shown_colours(const pc::VideoAdapter& video) {
    ShownColours shown;
    for (std::uint8_t value = 0; value < shown.pixel.size(); ++value) {
        shown.pixel[value] = video.shown_colour(value);
    }
    shown.border = video.border_colour();
    return shown;
}

}  // namespace host
