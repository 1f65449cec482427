/*
 * Encodes an area of the scaled picture as one sixel image. A first pass over the area collects
 * its colours, because the header has to define them before any dots come; a second pass gathers
 * the dots band by band and writes them one colour after another over the same band. Adapter
 * colour numbers serve unchanged as sixel colour numbers, so the header and the bands agree
 * without a table between them.
 */
#include "host/terminal_picture/sixel.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decimal.hpp"
#include "host/picture/colours.hpp"

namespace host {
namespace {

constexpr char blank_sixel = '?';   // a sixel with none of its six dots set
constexpr int shortest_repeat = 4;  // shorter runs take fewer bytes written out

using ColourSet = std::array<bool, adapter_colours.size()>;

// The dots of `area` in dot row `y`, scaled into `row`, which is `layout.width()` long.
std::span<const std::uint8_t> area_row(const Picture& picture, const Layout& layout,
                                       const Rectangle& area, int y, std::span<std::uint8_t> row) {
    // scale_row makes whole rows, so the area is cut out afterwards; the span returned points into
    // `row` and holds only until the next row is scaled there.
    scale_row(picture, layout, y, row);
    return row.subspan(static_cast<std::size_t>(area.x), static_cast<std::size_t>(area.width));
}

// Has to see every row of the area: append_band skips a colour not set here, and its dots would go
// missing.
ColourSet colours_in(const Picture& picture, const Layout& layout, const Rectangle& area) {
    ColourSet in_use{};
    std::vector<std::uint8_t> row(static_cast<std::size_t>(layout.width()));
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (const std::uint8_t colour : area_row(picture, layout, area, y, row)) {
            in_use[colour] = true;
        }
    }
    return in_use;
}

int percent_of(std::uint8_t intensity) {
    // Adding 127 rounds to the nearest percent: 170 gives 17127 / 255 = 67, where plain division
    // would give 66.
    return (intensity * 100 + 127) / 255;
}

void append_header(int width, int height, const ColourSet& in_use, std::string& out) {
    out += "\x1BPq\"1;1;";
    append_decimal(out, width);
    out += ';';
    append_decimal(out, height);
    for (std::size_t colour = 0; colour < in_use.size(); ++colour) {
        if (!in_use[colour]) {
            continue;
        }
        const Rgb rgb = adapter_colours[colour];
        out += '#';
        append_decimal(out, static_cast<int>(colour));
        out += ";2";  // red, green and blue in percent
        for (const std::uint8_t intensity : {rgb.red, rgb.green, rgb.blue}) {
            out += ';';
            append_decimal(out, percent_of(intensity));
        }
    }
}

void append_runs(std::span<const std::uint8_t> sixels, std::string& out) {
    for (auto run = sixels.begin(); run != sixels.end();) {
        const auto end = std::find_if(run, sixels.end(), [&](std::uint8_t s) { return s != *run; });
        const auto length = static_cast<int>(end - run);
        // Six bits added to '?' give the characters '?' to '~'. Five sixels of value 1 become
        // "!5@", three become "@@@".
        const char sixel = static_cast<char>(blank_sixel + *run);
        if (length >= shortest_repeat) {
            out += '!';
            append_decimal(out, length);
            out += sixel;
        } else {
            out.append(static_cast<std::size_t>(length), sixel);
        }
        run = end;
    }
}

// Writes each colour's dots of the band, `sixels` holding a row of sixels for every colour
// number; a colour's trailing blank sixels are left out, a colour absent from the band entirely.
void append_band(std::span<const std::uint8_t> sixels, int width, const ColourSet& in_use,
                 std::string& out) {
    bool is_first_colour = true;
    for (std::size_t colour = 0; colour < in_use.size(); ++colour) {
        if (!in_use[colour]) {
            continue;
        }
        const auto row = sixels.subspan(colour * static_cast<std::size_t>(width),
                                        static_cast<std::size_t>(width));
        // Searching from the right finds the last sixel with a dot; the distance from there to
        // rend() is the length to keep, 5 when that sixel is at index 4.
        const auto last = std::find_if(row.rbegin(), row.rend(), [](std::uint8_t s) { return s; });
        if (last == row.rend()) {
            continue;
        }
        if (!is_first_colour) {
            // Returns to the left edge of the same band, so that this colour's dots join those
            // already drawn.
            out += '$';
        }
        out += '#';
        append_decimal(out, static_cast<int>(colour));
        append_runs(row.first(static_cast<std::size_t>(row.rend() - last)), out);
        is_first_colour = false;
    }
}

}  // namespace

void append_sixel(const Picture& picture, const Layout& layout, const Rectangle& area,
                  std::string& out) {
    const ColourSet in_use = colours_in(picture, layout, area);
    append_header(area.width, area.height, in_use, out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(layout.width()));
    const auto width = static_cast<std::size_t>(area.width);
    std::vector<std::uint8_t> sixels(adapter_colours.size() * width);
    const int end = area.y + area.height;
    // Bands count from the area's own top, so it need not lie on a multiple of six in the layout.
    for (int band = area.y; band < end; band += sixel_band_height) {
        if (band > area.y) {
            out += '-';
        }
        // Dots are only ever added with OR below, so those of the previous band must go first.
        std::ranges::fill(sixels, 0);
        for (int dy = 0; dy < sixel_band_height && band + dy < end; ++dy) {
            const auto dots = area_row(picture, layout, area, band + dy, row);
            for (std::size_t x = 0; x < width; ++x) {
                // The top dot is the lowest bit: dots 0 and 2 of a column in one colour give 1 + 4
                // = 5, written as 'D'. Rows past the end of a short last band leave their bits
                // clear.
                sixels[dots[x] * width + x] |= static_cast<std::uint8_t>(1 << dy);
            }
        }
        append_band(sixels, area.width, in_use, out);
    }
    out += "\x1B\\";
}

}  // namespace host
