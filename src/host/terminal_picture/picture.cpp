/*
 * Takes a snapshot of the adapter's picture, scales it into rows of dots, and finds where two
 * snapshots differ. The snapshot keeps raw pixel values beside the colours they show, and
 * scale_row looks the colours up last. Rows and changed areas are both in the layout's dots,
 * border included, so a rectangle from changed_dots can cut its part directly out of scaled rows.
 */
#include "host/terminal_picture/picture.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "host/picture/shown_colours.hpp"

namespace host {

Picture picture_of(const pc::VideoAdapter& video) {
    Picture picture;
    std::ranges::copy(video.surface(), picture.pixels.begin());
    const ShownColours shown = shown_colours(video);
    picture.colours = shown.pixel;
    picture.border = shown.border;
    return picture;
}

void scale_row(const Picture& picture, const Layout& layout, int y, std::span<std::uint8_t> row) {
    const int picture_y = y - layout.top;
    // The test for a negative row has to come before the division below, which rounds towards zero
    // and would show the last border rows as pixel row 0.
    if (picture_y < 0 || picture_y >= pc::surface_height * layout.y_factor) {
        std::ranges::fill(row, picture.border);
        return;
    }
    const auto pixels =
        std::span(picture.pixels)
            .subspan(static_cast<std::size_t>(picture_y / layout.y_factor * pc::surface_width),
                     pc::surface_width);
    auto dot = std::fill_n(row.begin(), layout.left, picture.border);
    for (const std::uint8_t value : pixels) {
        dot = std::fill_n(dot, layout.x_factor, picture.colours[value]);
    }
    std::fill(dot, row.end(), picture.border);
}

Rectangle changed_dots(const Picture& shown, const Picture& next, const Layout& layout) {
    // New colours can alter dots whose pixel values are equal, so comparing pixels would miss
    // them.
    if (shown.colours != next.colours || shown.border != next.border) {
        return {0, 0, layout.width(), layout.height()};
    }
    int left = pc::surface_width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pc::surface_height; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y * pc::surface_width);
        const auto shown_row = shown.pixels.begin() + row;
        const auto next_row = next.pixels.begin() + row;
        const auto [first, _] = std::mismatch(shown_row, shown_row + pc::surface_width, next_row);
        if (first == shown_row + pc::surface_width) {
            continue;
        }
        // The row is known to differ, so the search from the right stops too; base() is one past
        // the last difference, hence the 1 taken off.
        const auto last = std::mismatch(std::make_reverse_iterator(shown_row + pc::surface_width),
                                        std::make_reverse_iterator(shown_row),
                                        std::make_reverse_iterator(next_row + pc::surface_width))
                              .first;
        left = std::min(left, static_cast<int>(first - shown_row));
        right = std::max(right, static_cast<int>(last.base() - shown_row) - 1);
        top = top < 0 ? y : top;
        bottom = y;
    }
    if (bottom < 0) {
        return {};
    }
    // The pixel bounds are inclusive: columns 3 to 5 with a left border of 10 and x_factor 4 give
    // x 22 and width 12.
    return {layout.left + left * layout.x_factor, layout.top + top * layout.y_factor,
            (right - left + 1) * layout.x_factor, (bottom - top + 1) * layout.y_factor};
}

}  // namespace host
