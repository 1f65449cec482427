#pragma once

#include <cstdint>

// The page's side of the program, in JavaScript (page_library.js): its canvas, its queue of
// keyboard and resize events, its console text and the wait for the next event or frame.
extern "C" {

// Whether the page's canvas has a 2D context to draw in.
int page_has_canvas();
// The canvas's size in device pixels.
int page_canvas_width();
int page_canvas_height();
// Shows the rectangle at `x`, `y`, `width` x `height` of `pixels`, a picture of the canvas's
// size in the browser's byte order, on the canvas.
void page_show_pixels(const std::uint32_t* pixels, int x, int y, int width, int height);

// Gives the page the numbers that page_take_event gives: `number` for the kind of event (a
// host::PageEvent) that the page queues by `name`, and the number of none, which is no event; and
// the modifier bit `bit` of a key's event that the page names `name`. The page takes no other.
void page_name_event(const char* name, int number);
void page_name_no_event(int number);
void page_name_modifier(const char* name, std::uint32_t bit);
// Takes the oldest event that waits, and gives its kind: none when none waits. A key pressed or
// released has its `KeyboardEvent.code` in `code` (at most `code_size` bytes, with a NUL), the
// character it types in `character` (0 for none) and its modifier bits in `modifiers`. An event
// of a kind, or with a modifier, that the page was given no number for is an error, thrown.
int page_take_event(char* code, int code_size, std::uint32_t* character, std::uint32_t* modifiers);
// Drops every event that waits.
void page_discard_events();
// Returns at once when an event waits; otherwise lets the browser run until the next event
// arrives or, when `want_frame`, the next animation frame comes. 1 when the frame came.
int page_wait(int want_frame);
// Lets the browser run until the next animation frame, whatever waits.
void page_wait_for_frame();
// The milliseconds since the page was loaded.
double page_now();

// Switches the page's full screen on or off.
void page_toggle_full_screen();
// Writes a character to the page's console text, as the display's text screen shows it.
void page_write_console(int character);
void page_blank_console();

// Takes the next character typed ahead by the page's link, as a Unicode code point, into
// `character`: 0 when none is left.
int page_take_typed_ahead(std::uint32_t* character);
// Drops the characters typed ahead that are left.
void page_discard_typed_ahead();

// Takes away the page's on-screen keys.
void page_clear_keys();
// Adds an on-screen key that delivers the events of the key at `code` typing `character`, showing
// `label` and named `name`: on the pen pad at its place `area`, or when `area` is empty among
// the colour keys, coloured with colour number `colour`.
void page_add_key(const char* code, std::uint32_t character, const char* label, const char* name,
                  const char* area, int colour);

// The colours, as 0xRRGGBB, that colour numbers 0 to `count` - 1 show: the on-screen colour keys
// are coloured with them.
void page_show_colours(const std::uint32_t* rgb, int count);

// Lets the browser save `pixels`, a `width` x `height` picture in the browser's byte order, as a
// PNG file called `name`.
void page_save_picture(const std::uint32_t* pixels, int width, int height, const char* name);

// Tells the page that the program has ended with `status`.
void page_end(int status);
}
