/*
 * Scales the 320x200 picture onto a 32-bit canvas and repaints only what changed. When the canvas
 * size changes, `fit` works out for each output column and row which source pixels it shows;
 * painting then only follows these tables. A paint covers either the whole canvas or the outputs
 * reached by the source pixels that differ from the copy in `painted_`. Rows are scaled across
 * first, kept in two slots, and then copied or mixed downwards. A partial paint leaves the rest of
 * the canvas alone, so the canvas must still hold the previous paint unless `repaint_all` was
 * called.
 */
#include "host/picture/painter.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include "host/picture/shown_colours.hpp"

namespace host {
namespace {

// A power of two, so that `mix` can divide by it with a shift.
constexpr std::uint32_t full_weight = 256;

// `p` and `q` mixed byte by byte, with `weight`/256 of `q`: every channel of any pixel format.
std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
    // Takes every other byte, leaving eight free bits above each: a weighted sum is at most 255 *
    // 256 = 0xFF00, so no channel carries into the next.
    constexpr std::uint32_t lanes = 0x00FF00FF;
    const std::uint32_t rest = full_weight - weight;
    const std::uint32_t even = (((p & lanes) * rest + (q & lanes) * weight) >> 8) & lanes;
    // These bytes were shifted down before the products, which puts the results back in their own
    // places; masking replaces the shift. Fractions are dropped: 0 and 255 at weight 64 give 16320
    // / 256 = 63.
    const std::uint32_t odd = (((p >> 8) & lanes) * rest + ((q >> 8) & lanes) * weight) & ~lanes;
    return even | odd;
}

void fill(Canvas canvas, Rectangle area, std::uint32_t colour) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch;
        std::fill(row + area.x, row + area.x + area.width, colour);
    }
}

}  // namespace

std::uint32_t pixel_of(Rgb rgb, PixelFormat format) {
    // Widened to unsigned 32 bits before the shifts. Red 0xAA, green 0x55 and blue 0 give
    // 0x00AA5500 as xrgb and 0xFF0055AA as rgba.
    const std::uint32_t red = rgb.red;
    const std::uint32_t green = rgb.green;
    const std::uint32_t blue = rgb.blue;
    return format == PixelFormat::xrgb ? red << 16 | green << 8 | blue
                                       : 0xFF000000 | blue << 16 | green << 8 | red;
}

// Goes through two tables: pixel value to colour number, then colour number to RGB, which is
// packed for the canvas.
FrameColours frame_colours(const pc::VideoAdapter& video, PixelFormat format) {
    const ShownColours shown = shown_colours(video);
    FrameColours frame;
    std::transform(
        shown.pixel.begin(), shown.pixel.end(), frame.pixel.begin(),
        [format](std::uint8_t colour) { return pixel_of(adapter_colours[colour], format); });
    frame.border = pixel_of(adapter_colours[shown.border], format);
    return frame;
}

Rectangle picture_rectangle(int width, int height) {
    // The tighter direction decides, so picture and border both fit. A 1000x544 canvas allows
    // 1000/352 = 2.84 across but 544/272 = 2 down, so the picture is 640x480 at (180, 32).
    const double fit = std::min(width / double(framed_width), height / double(framed_height));
    const int w = std::max(1, static_cast<int>(shown_width * fit));
    const int h = std::max(1, static_cast<int>(shown_height * fit));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Output pixel `output` covers source pixels `output` to `output + 1` times source_size /
// output_size. It shows the source pixel whose centre it holds; one that holds no centre lies
// inside one source pixel, or straddles the edge between two and mixes them by how much of it
// each covers. Positions are counted in 1/(2 * output_size) of a source pixel, where they are
// whole numbers.
Painter::Sample Painter::sample_of(int output, int source_size, int output_size) {
    // For 200 rows shown on 480, an output is 400 units long and a source pixel 960. Output 2
    // covers 800 to 1200 and crosses the edge at 960, so it mixes rows 0 and 1 with weight 240/400
    // of 256, rounded to 154.
    const std::int64_t source_span = 2 * std::int64_t{source_size};
    const std::int64_t pixel_span = 2 * std::int64_t{output_size};
    const std::int64_t start = output * source_span;
    const std::int64_t end = start + source_span;
    // The source pixel under the output pixel's middle: the one whose centre it holds, if any.
    const std::int64_t source = (start + source_size) / pixel_span;
    const std::int64_t left_edge = source * pixel_span;
    const std::int64_t right_edge = left_edge + pixel_span;
    const std::int64_t centre = left_edge + output_size;
    const auto shown = static_cast<std::uint16_t>(source);
    if ((start <= centre && centre < end) || (left_edge <= start && end <= right_edge)) {
        return {shown, shown, 0};
    }
    // What is left here crosses exactly one edge of the source pixel under its middle, so the
    // pixels on both sides of that edge exist.
    const std::int64_t edge = start < left_edge ? left_edge : right_edge;
    const auto right = static_cast<std::uint16_t>(edge / pixel_span);
    const auto left = static_cast<std::uint16_t>(right - 1);
    // The share of the right pixel, rounded; one that rounds to a whole pixel is that pixel.
    const auto weight =
        static_cast<std::uint16_t>(((end - edge) * full_weight + source_size) / source_span);
    // Weight 0 marks an output of one colour, which `axis_of` can join into a run and the painting
    // can fill or copy without mixing.
    if (weight == 0) {
        return {left, left, 0};
    }
    if (weight == full_weight) {
        return {right, right, 0};
    }
    return {left, right, weight};
}

Painter::Axis Painter::axis_of(int source_size, int output_size) {
    Axis axis;
    axis.samples.resize(static_cast<std::size_t>(output_size));
    axis.run_end.resize(static_cast<std::size_t>(output_size));
    // INT_MAX and -1 give way to the first output recorded, whatever it is.
    axis.first_output.assign(static_cast<std::size_t>(source_size), INT_MAX);
    axis.last_output.assign(static_cast<std::size_t>(source_size), -1);
    for (int output = 0; output < output_size; ++output) {
        const Sample sample = sample_of(output, source_size, output_size);
        axis.samples[static_cast<std::size_t>(output)] = sample;
        // A mixed output counts for both of its source pixels, so a change in either one repaints
        // it.
        for (const std::uint16_t source : {sample.first, sample.second}) {
            axis.first_output[source] = std::min(axis.first_output[source], output);
            axis.last_output[source] = std::max(axis.last_output[source], output);
        }
    }
    // Goes backwards because each output takes its run's end from the one after it. At twice the
    // width, outputs 0 and 1 both show column 0 and both get run end 2; a mixed output is a run of
    // its own.
    for (int output = output_size - 1; output >= 0; --output) {
        const auto index = static_cast<std::size_t>(output);
        const Sample& sample = axis.samples[index];
        const bool continues = output + 1 < output_size && sample.weight == 0 &&
                               axis.samples[index + 1].weight == 0 &&
                               axis.samples[index + 1].first == sample.first;
        axis.run_end[index] = continues ? axis.run_end[index + 1] : output + 1;
    }
    return axis;
}

void Painter::fit(int width, int height) {
    width_ = width;
    height_ = height;
    picture_ = picture_rectangle(width, height);
    columns_ = axis_of(pc::surface_width, picture_.width);
    rows_ = axis_of(pc::surface_height, picture_.height);
    for (std::vector<std::uint32_t>& row : scaled_rows_) {
        row.resize(static_cast<std::size_t>(picture_.width));
    }
}

Rectangle Painter::paint(std::span<const std::uint8_t> surface, const FrameColours& colours,
                         Canvas canvas) {
    // Must come first: the tables and row buffers have to match the canvas before anything is
    // painted, and what was painted at another size is of no use.
    if (canvas.width != width_ || canvas.height != height_) {
        fit(canvas.width, canvas.height);
        is_valid_ = false;
    }
    if (colours != colours_) {
        colours_ = colours;
        is_valid_ = false;
    }
    Rectangle painted{0, 0, canvas.width, canvas.height};
    if (!is_valid_) {
        paint_border(canvas);
        paint_picture(surface, canvas, {0, 0, picture_.width, picture_.height});
        is_valid_ = true;
    } else {
        const Rectangle source = changed_area(surface);
        if (source.is_empty()) {
            return {};
        }
        // Turns the changed source pixels into outputs, including the mixed ones at the edges.
        // With 200 rows on 480, a change in row 1 alone repaints output rows 2 to 4. These count
        // from the picture's corner, so its position is added for the result.
        const int left = columns_.first_output[static_cast<std::size_t>(source.x)];
        const int top = rows_.first_output[static_cast<std::size_t>(source.y)];
        const Rectangle area{
            left, top,
            columns_.last_output[static_cast<std::size_t>(source.x + source.width - 1)] - left + 1,
            rows_.last_output[static_cast<std::size_t>(source.y + source.height - 1)] - top + 1};
        paint_picture(surface, canvas, area);
        painted = {picture_.x + area.x, picture_.y + area.y, area.width, area.height};
    }
    // Kept for the next call's comparison; when nothing changed, the copy is already equal and the
    // early return skips this.
    std::copy(surface.begin(), surface.end(), painted_.begin());
    return painted;
}

// The canvas around the picture: the strips above and below it, and those beside it.
void Painter::paint_border(Canvas canvas) const {
    const int below = picture_.y + picture_.height;
    const int right = picture_.x + picture_.width;
    // The strips above and below take the corners, so those beside the picture are only as tall as
    // it is and no pixel is filled twice.
    fill(canvas, {0, 0, canvas.width, picture_.y}, colours_.border);
    fill(canvas, {0, below, canvas.width, canvas.height - below}, colours_.border);
    fill(canvas, {0, picture_.y, picture_.x, picture_.height}, colours_.border);
    fill(canvas, {right, picture_.y, canvas.width - right, picture_.height}, colours_.border);
}

void Painter::paint_picture(std::span<const std::uint8_t> surface, Canvas canvas, Rectangle area) {
    // Rows kept from an earlier call may hold old pixels or other columns; -1 matches no row, so
    // each is scaled afresh.
    scaled_row_numbers_.fill(-1);
    const int from = area.x;
    const int to = area.x + area.width;
    const auto row_bytes = static_cast<std::size_t>(area.width) * sizeof(std::uint32_t);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const Sample& row = rows_.samples[static_cast<std::size_t>(y)];
        std::uint32_t* out =
            canvas.pixels + static_cast<std::ptrdiff_t>(picture_.y + y) * canvas.pitch + picture_.x;
        const std::uint32_t* upper = scaled_row(surface, row.first, from, to);
        if (row.weight == 0) {
            std::memcpy(out + from, upper + from, row_bytes);
            continue;
        }
        // `second` is the row after `first`, so it has the other parity and its slot does not
        // overwrite `upper`.
        const std::uint32_t* lower = scaled_row(surface, row.second, from, to);
        for (int x = from; x < to; ++x) {
            out[x] = mix(upper[x], lower[x], row.weight);
        }
    }
}

const std::uint32_t* Painter::scaled_row(std::span<const std::uint8_t> surface, int row, int from,
                                         int to) {
    const auto slot = static_cast<std::size_t>(row % 2);
    std::uint32_t* scaled = scaled_rows_[slot].data();
    // Consecutive output rows often show the same source row, which is then scaled once. Only
    // columns `from` to `to` are filled, so callers must not read outside them.
    if (scaled_row_numbers_[slot] != row) {
        paint_row(surface.data() + row * pc::surface_width, scaled, from, to);
        scaled_row_numbers_[slot] = row;
    }
    return scaled;
}

void Painter::paint_row(const std::uint8_t* source_row, std::uint32_t* out, int from,
                        int to) const {
    for (int x = from; x < to;) {
        const auto index = static_cast<std::size_t>(x);
        const Sample& column = columns_.samples[index];
        // Pixel values index four colours, so the surface must hold only 0 to 3.
        const std::uint32_t first = colours_.pixel[source_row[column.first]];
        if (column.weight != 0) {
            out[x++] = mix(first, colours_.pixel[source_row[column.second]], column.weight);
            continue;
        }
        // Most columns lie inside a block: the rest of its run has the same colour.
        const int run_end = std::min(columns_.run_end[index], to);
        // Every output of a run knows its end, so painting may start in the middle of one; the
        // limit `to` keeps the fill inside the area.
        std::fill(out + x, out + run_end, first);
        x = run_end;
    }
}

// Gives one rectangle around all changes, however far apart: changes at (10, 5) and (200, 90) give
// 191x86 pixels from (10, 5).
Rectangle Painter::changed_area(std::span<const std::uint8_t> surface) const {
    int left = pc::surface_width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pc::surface_height; ++y) {
        const std::uint8_t* now = surface.data() + y * pc::surface_width;
        const std::uint8_t* before = painted_.data() + y * pc::surface_width;
        // Besides skipping equal rows quickly, this ensures that the two searches below meet a
        // difference and stop within the row.
        if (std::memcmp(now, before, pc::surface_width) == 0) {
            continue;
        }
        int first = 0;
        while (now[first] == before[first]) {
            ++first;
        }
        int last = pc::surface_width - 1;
        while (now[last] == before[last]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return top < 0 ? Rectangle{} : Rectangle{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host
