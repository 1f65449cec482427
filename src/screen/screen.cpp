/*
 * Turns requests for a mode, a clearing or colours into calls on the video adapter. A request
 * first marks the screen used and has its arguments checked; a refused one throws before mode,
 * colours or pen change. The clip rectangle bounds the graphics clearing and also gives the pen
 * its resting place, its centre. The state recorded at construction is what the restoring step
 * goes back to.
 */
#include "screen/screen.hpp"

#include <algorithm>

#include "screen/runtime_error.hpp"

namespace screen {
namespace {

constexpr std::uint8_t graphics_screen_mode = 1;
constexpr std::uint8_t drawing_colour = 3;
constexpr std::uint8_t clearing_colour = 0;
constexpr std::uint8_t text_colours = 0x07;  // light grey on black, the console's usual colours
constexpr std::uint8_t text_window_last_row = pc::text_rows - 2;
constexpr std::uint8_t key_line_row = pc::text_rows - 1;

// Left-out arguments pass, and so does an empty list; a caller that needs at least one argument
// tests for that itself.
bool are_valid(Arguments arguments, std::size_t most) {
    if (arguments.size() > most) {
        return false;
    }
    for (const Argument& argument : arguments) {
        if (argument && (*argument < 0 || *argument > 255)) {
            return false;
        }
    }
    return true;
}

std::int16_t value_or(Arguments arguments, std::size_t index, std::int16_t absent) {
    return index < arguments.size() && arguments[index] ? *arguments[index] : absent;
}

}  // namespace

Screen::Screen(pc::VideoAdapter& video)
    : video_(video), start_{video.video_mode(), video.cursor_shape(), video.equipment_byte()} {
    identify_hardware();
}

// Hardware and equipment byte are stored together, so that a later difference in the byte shows
// the stored hardware to be out of date.
void Screen::identify_hardware() {
    hardware_ = video_.hardware();
    checked_equipment_byte_ = video_.equipment_byte();
}

// A changed equipment byte means another display was made the active one.
void Screen::check_for_display_switch() {
    if (video_.equipment_byte() != checked_equipment_byte_) {
        identify_hardware();
    }
}

void Screen::set_screen_mode(Arguments arguments, Caller caller) {
    mark_used();
    check_for_display_switch();
    if (arguments.empty() || !are_valid(arguments, 4)) {
        raise_illegal_function_call(caller);
    }
    const std::int16_t current_mode = is_graphics_mode() ? graphics_screen_mode : 0;
    const std::int16_t current_colour_switch =
        video_.video_mode() == pc::graphics_mode_without_colour ? 1 : 0;
    const std::int16_t mode = value_or(arguments, 0, current_mode);
    // A left-out switch means 0, not the current setting: in video mode 5 a request for mode 1
    // alone therefore enters mode 4.
    const std::int16_t colour_switch = value_or(arguments, 1, 0);
    const std::int16_t active_page = value_or(arguments, 2, 0);
    const std::int16_t displayed_page = value_or(arguments, 3, 0);
    // A request for the state already in force returns here, keeping picture, pen and colours. It
    // is also the only way a request for mode 0 succeeds, as the next test refuses it. Switches
    // compare as zero or nonzero.
    if (mode == current_mode && (colour_switch != 0) == (current_colour_switch != 0) &&
        active_page == 0 && displayed_page == 0) {
        return;
    }
    if (mode != graphics_screen_mode || colour_switch != 0 || active_page != 0 ||
        displayed_page != 0 || !pc::can_show_graphics(hardware_)) {
        raise_illegal_function_call(caller);
    }
    enter_graphics_mode();
}

// The steps of a mode switch in their order: the background is set to black before the palette is
// loaded, and the cursor goes home when the mode is entered and again once its page is shown.
void Screen::enter_graphics_mode() {
    video_.set_video_mode(pc::graphics_mode);
    if (display_class() == pc::DisplayClass::palette_registers) {
        video_.set_background(0);
    }
    home_cursor();
    // The clip rectangle is set first because reset_pen computes the centre from it.
    clip_ = {0, 0, pc::surface_width - 1, pc::surface_height - 1};
    reset_pen();
    if (display_class() == pc::DisplayClass::palette_registers) {
        video_.set_palette(pc::default_palette(pc::graphics_mode));
    }
    home_cursor();
}

void Screen::clear_screen(std::int16_t region, Caller caller) {
    mark_used();
    if (region < no_region || region > text_region) {
        raise_illegal_function_call(caller);
    }
    const bool clears_text = region != graphics_region;
    // In a text mode the graphics region is accepted but clears nothing.
    const bool clears_graphics = region != text_region && is_graphics_mode();
    if (clears_text) {
        clear_text_window();
    }
    if (clears_graphics) {
        clear_graphics_viewport();
    }
    if (clears_text) {
        clear_key_line();
        // Clearing the key line leaves the cursor on the bottom row, so it goes home once more.
        home_cursor();
    }
}

// Blanks rows 0 to 23 only; the bottom row is left to clear_key_line.
void Screen::clear_text_window() {
    const auto last_column = static_cast<std::uint8_t>(video_.text_columns() - 1);
    video_.blank_window({{0, 0}, {text_window_last_row, last_column}}, blank_fill());
    home_cursor();
}

void Screen::clear_graphics_viewport() {
    pen_.colour = clearing_colour;
    video_.fill_rectangle(clip_.left, clip_.top, clip_.right, clip_.bottom, pen_.colour);
    // Brings back drawing colour 3 after the clearing set it to 0, and centres the pen.
    reset_pen();
}

void Screen::clear_key_line() {
    // Blanks are written from the cursor on, so it must stand in column 0 for the whole row to be
    // covered.
    video_.set_cursor_position({key_line_row, 0});
    video_.write_blanks(video_.text_columns(), blank_fill());
}

void Screen::home_cursor() {
    video_.set_cursor_position({0, 0});
}

// In graphics mode the fill is stored as a pixel value, which must lie in 0..3, so the text
// attribute cannot serve there.
std::uint8_t Screen::blank_fill() const {
    return is_graphics_mode() ? clearing_colour : text_colours;
}

void Screen::set_colour(Arguments arguments, Caller caller) {
    mark_used();
    if (!are_valid(arguments, 3) || !is_graphics_mode()) {
        raise_illegal_function_call(caller);
    }
    // Each part is optional: a left-out foreground set or background stays as it is. A third
    // argument is only range-checked.
    if (arguments.size() > 1 && arguments[1]) {
        video_.select_foreground_set(static_cast<std::uint8_t>(*arguments[1]));
    }
    if (arguments.empty() || !arguments[0]) {
        return;
    }
    // Colour 25 becomes 25 % 16 = 9, and value is then 0x19.
    const auto colour = static_cast<std::uint8_t>(*arguments[0] % 16);
    // Bit 3 of the colour repeated in bit 4: the bright bit of a colour-select value and the
    // intensity bit of a palette entry.
    const std::uint8_t value = pc::palette_value_of(colour);
    if (display_class() == pc::DisplayClass::palette_registers) {
        video_.set_palette_entry_and_border(0, value);
    } else {
        video_.set_background(value);
    }
}

void Screen::restore_start_screen() {
    // The equipment byte goes first: putting it back identifies the display again, and forces a
    // mode set even when the mode number is unchanged.
    const bool equipment_put_back = put_back_equipment_byte();
    if (equipment_put_back || video_.video_mode() != start_.video_mode) {
        video_.set_video_mode(start_.video_mode);
    }
    // Needed when no mode was set above, since the program's palette changes would otherwise
    // remain.
    if (display_class() == pc::DisplayClass::palette_registers) {
        video_.set_palette(pc::default_palette(start_.video_mode));
    }
    // Comes last because setting a text mode loads the default cursor shape.
    if (!is_graphics_mode()) {
        video_.set_cursor_shape(start_.cursor_shape);
    }
}

// Gives other adapters than a VGA the start equipment byte back; true when it had changed.
bool Screen::put_back_equipment_byte() {
    if (hardware_.adapter == pc::Adapter::vga || video_.equipment_byte() == start_.equipment_byte) {
        return false;
    }
    video_.set_equipment_byte(start_.equipment_byte);
    identify_hardware();
    return true;
}

void Screen::reset_pen() {
    // For the full screen this gives 0 + 320 / 2 = 160, and likewise 100 for y.
    pen_.x = static_cast<std::int16_t>(clip_.left + (clip_.right - clip_.left + 1) / 2);
    pen_.y = static_cast<std::int16_t>(clip_.top + (clip_.bottom - clip_.top + 1) / 2);
    pen_.colour = drawing_colour;
}

// No bounds are tested here or in the adapter, so the caller must first check the point against
// the clip rectangle.
void Screen::set_pixel(std::int16_t x, std::int16_t y, std::uint8_t value) {
    video_.set_pixel(x, y, value);
}

}  // namespace screen
