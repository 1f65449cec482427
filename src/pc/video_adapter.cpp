#include "pc/video_adapter.hpp"

#include <algorithm>

namespace pc {
namespace {

// The BIOS's colour-select value for the four-colour mode: background black, foreground set 1,
// bright foreground.
constexpr std::uint8_t default_colour_select = 0x30;
constexpr std::uint8_t background_bits = 0x0F;
constexpr std::uint8_t background_and_bright_bits = 0x1F;
constexpr std::uint8_t bright_bit = 0x10;
constexpr std::uint8_t foreground_set_bit = 0x20;

// Colour numbers of pixel values 1..3 in foreground sets 0 and 1, without the bright bit.
constexpr std::array<std::array<std::uint8_t, 3>, 2> foreground_sets = {{{2, 4, 6}, {3, 5, 7}}};

}  // namespace

Palette default_palette(std::uint8_t video_mode) {
    if (video_mode == graphics_mode || video_mode == graphics_mode_without_colour) {
        return Palette{{0x00, 0x3B, 0x3D, 0x3F}, 0x00};
    }
    return Palette{{0x00, 0x01, 0x02, 0x03}, 0x00};
}

VideoAdapter::VideoAdapter(const VideoSetup& setup, TextScreen& text_screen)
    : text_screen_(text_screen),
      hardware_(setup.hardware),
      equipment_byte_(setup.equipment_byte),
      video_mode_(setup.video_mode),
      cursor_shape_(setup.cursor_shape),
      colour_select_(default_colour_select),
      palette_(default_palette(setup.video_mode)) {}

bool VideoAdapter::is_graphics_mode() const {
    return video_mode_ == graphics_mode || video_mode_ == graphics_mode_without_colour;
}

int VideoAdapter::text_columns() const {
    return video_mode_ <= colour_text_40_mode || is_graphics_mode() ? 40 : 80;
}

void VideoAdapter::set_video_mode(std::uint8_t mode) {
    video_mode_ = mode;
    surface_.fill(0);
    drawn_ = {};
    colour_select_ = default_colour_select;
    palette_ = default_palette(mode);
    cursor_position_ = {0, 0};
    changed();
    if (!is_graphics_mode()) {
        const auto last_column = static_cast<std::uint8_t>(text_columns() - 1);
        text_screen_.blank({{0, 0}, {text_rows - 1, last_column}}, text_columns());
        text_screen_.move_cursor(cursor_position_);
        set_cursor_shape(default_cursor_shape);
    }
}

void VideoAdapter::set_cursor_position(TextPosition position) {
    cursor_position_ = position;
    if (!is_graphics_mode()) {
        text_screen_.move_cursor(position);
    }
}

void VideoAdapter::set_cursor_shape(CursorShape shape) {
    cursor_shape_ = shape;
    if (!is_graphics_mode()) {
        text_screen_.set_cursor_shape(shape);
    }
}

void VideoAdapter::blank_window(TextArea area, std::uint8_t fill) {
    if (is_graphics_mode()) {
        fill_cells(area, fill);
    } else {
        text_screen_.blank(area, text_columns());
    }
}

void VideoAdapter::write_blanks(int count, std::uint8_t fill) {
    const int last_column = std::min(cursor_position_.column + count, text_columns()) - 1;
    blank_window({cursor_position_, {cursor_position_.row, static_cast<std::uint8_t>(last_column)}},
                 fill);
}

void VideoAdapter::fill_cells(TextArea area, std::uint8_t fill) {
    fill_rectangle(area.top_left.column * cell_size, area.top_left.row * cell_size,
                   (area.bottom_right.column + 1) * cell_size - 1,
                   (area.bottom_right.row + 1) * cell_size - 1, fill);
}

// Without a branch on the pixel's old value, which the pen keys meet drawn or not at random: a
// pixel of another value than 0 lies in the drawn area already, so that joining it again changes
// nothing, and the revision counts only a change.
void VideoAdapter::set_pixel(int x, int y, std::uint8_t value) {
    std::uint8_t& pixel = surface_[index_of(x, y)];
    const bool changes = pixel != value;
    pixel = value;
    if (value != 0) {
        drawn_ = drawn_.joined({x, y, x, y});
    }
    revision_ += changes ? 1 : 0;
}

void VideoAdapter::fill_drawn_rectangle(SurfaceArea area, std::uint8_t value) {
    area.right = std::min(area.right, surface_width - 1);
    area.bottom = std::min(area.bottom, surface_height - 1);
    if (value != 0) {
        fill_area(area, value);
        drawn_ = drawn_.joined(area);
        return;
    }
    if (area.contains(drawn_)) {
        return clear_drawn_area();
    }
    fill_area(area.intersection(drawn_), 0);
}

// Every pixel outside the drawn area is 0 already, so that the bytes from its first pixel to its
// last, the rows' ends beyond it included, are written as one run rather than a run a row: the
// pen keys' clearings meet a small area of a few rows.
void VideoAdapter::clear_drawn_area() {
    if (!drawn_.is_empty()) {
        const auto first =
            surface_.begin() + static_cast<std::ptrdiff_t>(index_of(drawn_.left, drawn_.top));
        const auto last =
            surface_.begin() + static_cast<std::ptrdiff_t>(index_of(drawn_.right, drawn_.bottom));
        std::fill(first, last + 1, 0);
        changed();
    }
    drawn_ = {};
}

void VideoAdapter::fill_area(const SurfaceArea& area, std::uint8_t value) {
    if (area.is_empty()) {
        return;
    }
    for (int y = area.top; y <= area.bottom; ++y) {
        const auto row = surface_.begin() + static_cast<std::ptrdiff_t>(index_of(0, y));
        std::fill(row + area.left, row + area.right + 1, value);
    }
    changed();
}

void VideoAdapter::set_background(std::uint8_t value) {
    if (has_palette_registers()) {
        const std::uint8_t entry = palette_value_of(value & background_bits);
        palette_.entries[0] = entry;
        palette_.border = entry;
    } else {
        colour_select_ = static_cast<std::uint8_t>((colour_select_ & foreground_set_bit) |
                                                   (value & background_and_bright_bits));
    }
    changed();
}

void VideoAdapter::select_foreground_set(std::uint8_t value) {
    const auto& set = foreground_sets[value & 1];
    if (has_palette_registers()) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            std::uint8_t& entry = palette_.entries[i + 1];
            const bool bright = (entry & bright_bit) != 0;
            entry = palette_value_of(static_cast<std::uint8_t>(set[i] + (bright ? 8 : 0)));
        }
    } else {
        colour_select_ = static_cast<std::uint8_t>((colour_select_ & ~foreground_set_bit) |
                                                   ((value & 1) ? foreground_set_bit : 0));
    }
    changed();
}

// One change counted, not one for each entry: every colour key comes here, and each count is a
// write that the next key's count waits for.
void VideoAdapter::set_palette_entry_and_border(int pixel_value, std::uint8_t value) {
    if (has_palette_registers()) {
        palette_.entries[static_cast<std::size_t>(pixel_value)] = value;
        palette_.border = value;
        changed();
    }
}

void VideoAdapter::set_palette(const Palette& palette) {
    if (has_palette_registers()) {
        palette_ = palette;
        changed();
    }
}

std::uint8_t VideoAdapter::shown_colour(std::uint8_t pixel_value) const {
    if (has_palette_registers()) {
        return colour_of_palette_value(palette_.entries[pixel_value]);
    }
    if (pixel_value == 0) {
        return colour_select_ & background_bits;
    }
    const auto& set = foreground_sets[(colour_select_ & foreground_set_bit) ? 1 : 0];
    const int bright = (colour_select_ & bright_bit) ? 8 : 0;
    return static_cast<std::uint8_t>(set[pixel_value - 1u] + bright);
}

std::uint8_t VideoAdapter::border_colour() const {
    return has_palette_registers() ? colour_of_palette_value(palette_.border)
                                   : colour_select_ & background_bits;
}

}  // namespace pc
