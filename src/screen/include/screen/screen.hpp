#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pc/video_adapter.hpp"
#include "screen/runtime_error.hpp"

namespace screen {

// An optional argument of a screen operation; a present one must lie in 0..255.
using Argument = std::optional<std::int16_t>;
using Arguments = std::span<const Argument>;

// The graphics position and drawing colour (a pixel value). The position may lie anywhere in
// 16-bit space, off the screen included.
struct Pen {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t colour = 3;
};

// The rectangle that bounds drawing and clearing, both ends included.
struct ClipRectangle {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;

    bool contains(std::int16_t x, std::int16_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

// The region argument of `clear_screen`: none (-1), or the whole screen, the graphics viewport
// or the text window.
inline constexpr std::int16_t no_region = -1;
inline constexpr std::int16_t whole_screen_region = 0;
inline constexpr std::int16_t graphics_region = 1;
inline constexpr std::int16_t text_region = 2;

// The graphics screen the program draws on: screen mode 0 (the console's text mode) or 1 (320x200
// four-colour graphics), the colours, the pen and the clip rectangle, on the video adapter. It
// records the console's screen at start and puts it back at the end. Every failing operation
// raises an illegal function call naming `caller` and leaves the state unchanged.
class Screen {
  public:
    using Caller = CallSite;

    // Records the start state, identifies the display and adopts the adapter's current mode.
    explicit Screen(pc::VideoAdapter& video);

    // Mode, colour switch, active page, displayed page. Only mode 1 with colour on page 0 exists
    // beside the start mode; asking for anything else fails.
    void set_screen_mode(Arguments arguments, Caller caller = Caller::current());
    void clear_screen(std::int16_t region = no_region, Caller caller = Caller::current());
    // Background colour (taken modulo 16) and foreground set, in screen mode 1.
    void set_colour(Arguments arguments, Caller caller = Caller::current());
    void restore_start_screen();

    bool is_graphics_mode() const { return video_.is_graphics_mode(); }
    pc::DisplayClass display_class() const { return pc::display_class_of(hardware_.adapter); }
    bool is_used() const { return used_; }
    // Every screen operation and every draw-command string marks the screen used.
    void mark_used() { used_ = true; }

    // Drawing, for the draw-command interpreter.
    Pen& pen() { return pen_; }
    const Pen& pen() const { return pen_; }
    void reset_pen();
    const ClipRectangle& clip_rectangle() const { return clip_; }
    // Sets a pixel inside the clip rectangle to a pixel value 0..3.
    void set_pixel(std::int16_t x, std::int16_t y, std::uint8_t value);

  private:
    struct StartState {
        std::uint8_t video_mode;
        pc::CursorShape cursor_shape;
        std::uint8_t equipment_byte;
    };

    void identify_hardware();
    void check_for_display_switch();
    void enter_graphics_mode();
    void clear_text_window();
    void clear_graphics_viewport();
    void clear_key_line();
    void home_cursor();
    std::uint8_t blank_fill() const;
    bool put_back_equipment_byte();

    pc::VideoAdapter& video_;
    StartState start_;
    pc::VideoHardware hardware_{};
    std::uint8_t checked_equipment_byte_ = 0;
    bool used_ = false;
    ClipRectangle clip_{0, 0, pc::surface_width - 1, pc::surface_height - 1};
    Pen pen_;
};

}  // namespace screen
