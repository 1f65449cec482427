#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/picture/monitor_shape.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// A width and a height: in pixels, or in the terminal in dots (an image's pixels, or the dots
// of text cells).
struct Size {
    int width;
    int height;
    friend bool operator==(Size, Size) = default;
};

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool is_empty() const { return width <= 0 || height <= 0; }
};

// How a canvas's 32-bit pixels hold a colour: 0x00RRGGBB, or the bytes red, green, blue and an
// opaque alpha in memory order (0xFFBBGGRR on a little-endian machine, a browser's ImageData).
enum class PixelFormat : std::uint8_t { xrgb, rgba };

// A canvas of 32-bit pixels in one pixel format, `pitch` pixels from one row to the next.
struct Canvas {
    std::uint32_t* pixels;
    int width;
    int height;
    int pitch;
};

// The colours, as canvas pixels, that pixel values 0..3 and the border show.
struct FrameColours {
    std::array<std::uint32_t, 4> pixel{};
    std::uint32_t border = 0;
    friend bool operator==(const FrameColours&, const FrameColours&) = default;
};

std::uint32_t pixel_of(Rgb rgb, PixelFormat format);
// The colours that the video adapter's pixel values and border show now.
FrameColours frame_colours(const pc::VideoAdapter& video, PixelFormat format);

// The picture as its monitor showed it, 4:3 (each pixel 1.2 times as tall as wide), with a border
// as wide as 16 of its pixels on every side: the shape that the window's canvas is fitted to.
inline constexpr int shown_width = pc::surface_width;
inline constexpr int shown_height = shown_width * monitor_shape.height / monitor_shape.width;
inline constexpr int framed_border = 16;
inline constexpr int framed_width = shown_width + 2 * framed_border;
inline constexpr int framed_height = shown_height + 2 * framed_border;

// The 4:3 rectangle of the picture, centred in a canvas of `width` x `height` pixels with a
// border as wide as 16 of the picture's pixels around it.
Rectangle picture_rectangle(int width, int height);

// Paints the 320x200 picture onto a canvas, sharply scaled to the 4:3 rectangle: every canvas
// pixel that holds a picture pixel's centre shows exactly that pixel's colour, every one inside
// a picture pixel shows its colour, and only one that straddles the edge between two mixes them,
// by how much of it each covers. So no row is thicker than its neighbours by more than a canvas
// pixel, and a single dot never blurs away at any size. It remembers what it painted, so that
// a repaint touches only what changed.
class Painter {
  public:
    // Paints what changed since the last paint: everything after a change of the canvas's size
    // or of the colours, or after `repaint_all`; otherwise the blocks of the pixels that changed.
    // Returns the rectangle of the canvas painted, empty when nothing changed.
    Rectangle paint(std::span<const std::uint8_t> surface, const FrameColours& colours,
                    Canvas canvas);
    void repaint_all() { is_valid_ = false; }

  private:
    // Where one output column (or row) of the picture takes its colour: between source pixels
    // `first` and `second`, with `weight`/256 of the second.
    struct Sample {
        std::uint16_t first;
        std::uint16_t second;
        std::uint16_t weight;
    };
    // The samples of one axis, and for every source pixel the output span it reaches. Where
    // outputs lie wholly inside one source pixel, `run_end` of the first of them is the output
    // just after the last, so that the whole run is painted as one fill.
    struct Axis {
        std::vector<Sample> samples;
        std::vector<int> run_end;
        std::vector<int> first_output;
        std::vector<int> last_output;
    };

    static Sample sample_of(int output, int source_size, int output_size);
    static Axis axis_of(int source_size, int output_size);
    void fit(int width, int height);
    void paint_border(Canvas canvas) const;
    void paint_picture(std::span<const std::uint8_t> surface, Canvas canvas, Rectangle area);
    // Source row `row` scaled across output columns `from` to `to` (not included), painted once
    // for all the output rows that show it.
    const std::uint32_t* scaled_row(std::span<const std::uint8_t> surface, int row, int from,
                                    int to);
    void paint_row(const std::uint8_t* source_row, std::uint32_t* out, int from, int to) const;
    // The part of the picture whose source pixels differ from those painted last.
    Rectangle changed_area(std::span<const std::uint8_t> surface) const;

    bool is_valid_ = false;
    int width_ = 0;
    int height_ = 0;
    Rectangle picture_;
    Axis columns_;
    Axis rows_;
    FrameColours colours_;
    // The last two source rows scaled in this paint, each in the slot of its row's parity, so
    // that the two rows an output row lies between are both at hand.
    std::array<std::vector<std::uint32_t>, 2> scaled_rows_;
    std::array<int, 2> scaled_row_numbers_{};
    std::array<std::uint8_t, pc::surface_width * pc::surface_height> painted_{};
};

}  // namespace host
