/*
 * Snapshots the adapter's pixels and colours, then scales and frames that copy one dot row at a
 * time.
 */
#include "host/terminal/picture.hpp"

#include <algorithm>

namespace host {

Picture picture_of(const pc::VideoAdapter& video) {
    Picture picture;
    std::ranges::copy(video.surface(), picture.pixels.begin());
    for (std::uint8_t value = 0; value < picture.colours.size(); ++value) {
        picture.colours[value] = video.shown_colour(value);
    }
    picture.border = video.border_colour();
    return picture;
}

void scale_row(const Picture& picture, const Layout& layout, int y, std::span<std::uint8_t> row) {
    const int picture_y = y - layout.top;
    // Negative rows must be caught before the division: with a `y_factor` of 6, -1 / 6 truncates
    // to 0, the first pixel row.
    if (picture_y < 0 || picture_y >= pc::surface_height * layout.y_factor) {
        std::ranges::fill(row, picture.border);
        return;
    }
    const auto pixels =
        std::span(picture.pixels)
            .subspan(static_cast<std::size_t>(picture_y / layout.y_factor * pc::surface_width),
                     pc::surface_width);
    // `row` must hold the left border and all scaled pixels, as `fill_n` checks no bounds; the
    // right border takes the rest.
    auto dot = std::fill_n(row.begin(), layout.left, picture.border);
    for (const std::uint8_t value : pixels) {
        dot = std::fill_n(dot, layout.x_factor, picture.colours[value]);
    }
    std::fill(dot, row.end(), picture.border);
}

}  // namespace host
