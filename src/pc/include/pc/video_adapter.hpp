#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace pc {

// The kinds of display adapter a PC may have, and the monitor it drives.
enum class Adapter : std::uint8_t { monochrome, hercules, colour_graphics, ega, mcga, vga };
enum class Monitor : std::uint8_t { colour, monochrome };

struct VideoHardware {
    Adapter adapter;
    Monitor monitor;
};

// How an adapter holds the colours of the four-colour graphics mode: one colour-select value
// (colour graphics adapter, MCGA) or programmable palette entries and a border entry (EGA, VGA).
enum class DisplayClass : std::uint8_t { colour_select, palette_registers };

constexpr DisplayClass display_class_of(Adapter adapter) {
    return adapter == Adapter::ega || adapter == Adapter::vga ? DisplayClass::palette_registers
                                                              : DisplayClass::colour_select;
}

// Whether the display can show the 320x200 four-colour graphics mode: an adapter of the colour
// graphics family driving a colour monitor.
constexpr bool can_show_graphics(VideoHardware display) {
    return display.monitor == Monitor::colour && display.adapter != Adapter::monochrome &&
           display.adapter != Adapter::hercules;
}

// BIOS video modes the program meets: the 320x200 four-colour mode and the usual text modes.
inline constexpr std::uint8_t colour_text_40_mode = 0x01;
inline constexpr std::uint8_t colour_text_80_mode = 0x03;
inline constexpr std::uint8_t graphics_mode = 0x04;
inline constexpr std::uint8_t graphics_mode_without_colour = 0x05;
inline constexpr std::uint8_t monochrome_text_mode = 0x07;

inline constexpr int surface_width = 320;
inline constexpr int surface_height = 200;
inline constexpr int text_rows = 25;
inline constexpr int cell_size = 8;  // character cells of the graphics mode are 8x8 pixels

// The 6-bit form in which an EGA or VGA palette entry holds colour number 0..15 in the
// four-colour mode: bits 0, 1, 2 blue, green, red and bit 4 intensity, which is bit 3 of the
// colour number repeated (computed without a branch, as colour keys come in any order).
constexpr std::uint8_t palette_value_of(std::uint8_t colour) {
    return static_cast<std::uint8_t>(colour | (colour & 8) << 1);
}
constexpr std::uint8_t colour_of_palette_value(std::uint8_t value) {
    return static_cast<std::uint8_t>((value & 0x07) | (value & 0x10) >> 1);
}

// A rectangle of surface pixels, both ends included; empty when it has no pixel.
struct SurfaceArea {
    int left = surface_width;
    int top = surface_height;
    int right = -1;
    int bottom = -1;

    bool is_empty() const { return left > right || top > bottom; }
    bool contains(const SurfaceArea& other) const {
        return other.is_empty() || (left <= other.left && top <= other.top &&
                                    right >= other.right && bottom >= other.bottom);
    }
    SurfaceArea intersection(const SurfaceArea& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    // The smallest area that holds this one and `other`.
    SurfaceArea joined(const SurfaceArea& other) const {
        if (is_empty() || other.is_empty()) {
            return is_empty() ? other : *this;
        }
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    friend bool operator==(const SurfaceArea&, const SurfaceArea&) = default;
};

// Palette entries for pixel values 0..3 and the border entry.
struct Palette {
    std::array<std::uint8_t, 4> entries;
    std::uint8_t border;
    friend bool operator==(const Palette&, const Palette&) = default;
};

// The palette the BIOS loads with a video mode.
Palette default_palette(std::uint8_t video_mode);

// The BIOS equipment byte of a PC with this display; bits 4 and 5 name its start-up video mode.
constexpr std::uint8_t equipment_byte_of(VideoHardware display) {
    return display.monitor == Monitor::monochrome || !can_show_graphics(display) ? 0x30 : 0x20;
}

struct TextPosition {
    std::uint8_t row;  // 0 is the top row, as the BIOS counts
    std::uint8_t column;
    friend bool operator==(TextPosition, TextPosition) = default;
};

// The text cells from `top_left` to `bottom_right`, both included.
struct TextArea {
    TextPosition top_left;
    TextPosition bottom_right;
    friend bool operator==(TextArea, TextArea) = default;
};

// The text cursor's first and last scan line within its character cell.
struct CursorShape {
    std::uint8_t start_line;
    std::uint8_t end_line;
    friend bool operator==(CursorShape, CursorShape) = default;
};
inline constexpr CursorShape default_cursor_shape{6, 7};

// The host's text screen: what the adapter does in a text mode is shown there.
class TextScreen {
  public:
    virtual ~TextScreen() = default;
    // Blanks `area` of a text screen `columns` wide.
    virtual void blank(TextArea area, int columns) = 0;
    virtual void move_cursor(TextPosition position) = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;
};

// The machine's display as it is when the program starts.
struct VideoSetup {
    VideoHardware hardware{Adapter::vga, Monitor::colour};
    std::uint8_t video_mode = colour_text_80_mode;
    CursorShape cursor_shape = default_cursor_shape;
    std::uint8_t equipment_byte = equipment_byte_of(hardware);
};

// A host with a display that shows colours has a VGA with a colour monitor, in its colour text
// mode; one without has only a monochrome text screen.
constexpr VideoSetup video_setup_of(bool shows_colour_graphics) {
    const VideoHardware hardware = shows_colour_graphics
                                       ? VideoHardware{Adapter::vga, Monitor::colour}
                                       : VideoHardware{Adapter::monochrome, Monitor::monochrome};
    return {hardware, shows_colour_graphics ? colour_text_80_mode : monochrome_text_mode,
            default_cursor_shape, equipment_byte_of(hardware)};
}

// Stand-in for the PC's video adapter and its BIOS: video mode, the 320x200 surface of 2-bit
// pixel values, the colour registers, the text cursor and the equipment byte. A host presents
// it: the pixel values, the colour numbers they and the border show now, and the mode.
class VideoAdapter {
  public:
    VideoAdapter(const VideoSetup& setup, TextScreen& text_screen);

    // Identification.
    VideoHardware hardware() const { return hardware_; }
    DisplayClass display_class() const { return display_class_of(hardware_.adapter); }
    std::uint8_t equipment_byte() const { return equipment_byte_; }
    void set_equipment_byte(std::uint8_t value) { equipment_byte_ = value; }

    // Video mode (BIOS service 00h): setting one blanks the display, homes the cursor and loads
    // the mode's default colours.
    std::uint8_t video_mode() const { return video_mode_; }
    bool is_graphics_mode() const;
    void set_video_mode(std::uint8_t mode);
    int text_columns() const;

    // Text cursor (BIOS services 01h and 02h).
    TextPosition cursor_position() const { return cursor_position_; }
    void set_cursor_position(TextPosition position);
    CursorShape cursor_shape() const { return cursor_shape_; }
    void set_cursor_shape(CursorShape shape);

    // Blanking of text cells with a fill value: a window scrolled up whole (BIOS service 06h),
    // and blanks written from the cursor on (BIOS service 09h with a space).
    void blank_window(TextArea area, std::uint8_t fill);
    void write_blanks(int count, std::uint8_t fill);

    // The surface; coordinates must lie on it.
    std::uint8_t pixel(int x, int y) const { return surface_[index_of(x, y)]; }
    void set_pixel(int x, int y, std::uint8_t value);
    void fill_rectangle(int left, int top, int right, int bottom, std::uint8_t value) {
        // Outside the drawn area every pixel is 0 already: on a blank surface a fill with 0 is
        // done, at the cost of one test.
        if (value != 0 || !drawn_.is_empty()) {
            fill_drawn_rectangle({left, top, right, bottom}, value);
        }
    }
    std::span<const std::uint8_t> surface() const { return surface_; }
    // The area outside which every pixel is 0: all that was drawn since the surface was last
    // blank. A fill with 0 writes only inside it, so that a clearing costs what was drawn.
    const SurfaceArea& drawn_area() const { return drawn_; }

    // Colour registers. Background (BIOS service 0Bh, colour id 0): on a colour-select adapter
    // bits 0..4 of the colour-select value, on a palette adapter entry 0 and the border.
    void set_background(std::uint8_t value);
    // Foreground set (BIOS service 0Bh, colour id 1) from the value's lowest bit.
    void select_foreground_set(std::uint8_t value);
    // Palette entries and border entry (BIOS service 10h, subfunctions 00h, 01h, 02h); an
    // adapter without palette registers ignores them. The entry of one pixel value and the
    // border entry are set to one value as one change, subfunction 00h then 01h: the pixels of
    // that value and the border change colour together.
    void set_palette_entry_and_border(int pixel_value, std::uint8_t value);
    void set_palette(const Palette& palette);
    const Palette& palette() const { return palette_; }

    // The colour number that pixel value 0..3 and the border show now.
    std::uint8_t shown_colour(std::uint8_t pixel_value) const;
    std::uint8_t border_colour() const;

    // Counts every change of what the display shows, so that a host presents only changes.
    std::uint32_t revision() const { return revision_; }

  private:
    // The place of the pixel at (x, y), which callers have checked is on the surface.
    static std::size_t index_of(int x, int y) {
        return static_cast<std::size_t>(y * surface_width + x);
    }
    bool has_palette_registers() const {
        return display_class() == DisplayClass::palette_registers;
    }
    void fill_cells(TextArea area, std::uint8_t fill);
    // Fills `area`, cut to the surface; a fill with 0 writes only inside the drawn area.
    void fill_drawn_rectangle(SurfaceArea area, std::uint8_t value);
    void fill_area(const SurfaceArea& area, std::uint8_t value);
    // Sets every pixel to 0, and the drawn area empty.
    void clear_drawn_area();
    void changed() { ++revision_; }

    TextScreen& text_screen_;
    const VideoHardware hardware_;
    std::uint8_t equipment_byte_;
    std::uint8_t video_mode_;
    TextPosition cursor_position_{0, 0};
    CursorShape cursor_shape_;
    std::array<std::uint8_t, surface_width * surface_height> surface_{};
    SurfaceArea drawn_;
    std::uint8_t colour_select_;
    Palette palette_;
    std::uint32_t revision_ = 0;
};

}  // namespace pc
