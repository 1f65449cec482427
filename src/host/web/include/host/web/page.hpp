#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "host/page_keys/on_screen_keys.hpp"
#include "host/page_keys/page_keyboard.hpp"
#include "host/web/page_canvas.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The web page's console text as the machine's text screen: blanked whole; it shows no cursor.
class PageTextScreen : public pc::TextScreen {
  public:
    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
};

// The web page as the machine's keyboard and display: its keyboard events and the keys typed
// ahead by its link become keystrokes, taken from the page only as the type-ahead buffer has room
// for them; its canvas shows the picture of `video`. When no key waits, the program sleeps until
// the browser has an event for it, or until the next animation frame when the picture changed, so
// an idle page costs nothing.
class Page : public pc::KeySource {
  public:
    // Whether the browser can show the colour graphics: a 2D canvas.
    static bool has_canvas();

    // Shows `keys` on the screen for touch.
    Page(std::span<const OnScreenKey> keys, const pc::VideoAdapter& video);

    // pc::KeySource
    void pump_keys(pc::KeyboardService& keyboard) override;

    // Drops the keys and events that wait, then waits for the next key pressed.
    void wait_for_next_key_down();
    void present();

  private:
    void take_typed_ahead(pc::KeyboardService& keyboard);
    void take_events(pc::KeyboardService& keyboard);
    // Takes the oldest event that waits; the key's code is in `code_`.
    PageEvent take_event();
    void take_key_down(pc::KeyboardService& keyboard);
    // Lets the browser save the picture as it is shown now.
    void save_picture();
    void wait_for_event();
    void show_next_frame();

    std::optional<PageCanvas> canvas_;
    PageKeyboard keys_;
    const pc::VideoAdapter& video_;
    // When keys that keep coming without a pause next let the browser show a frame: a while
    // after the browser last had its turn.
    double next_frame_ms_ = 0;
    // The event taken last: its key's code, character and modifiers.
    std::array<char, 32> code_{};
    std::uint32_t character_ = 0;
    std::uint32_t modifiers_ = 0;
};

// The web page's console text as the operating system's console, which neither standard handle
// is redirected from; `keyboard` is the one whose type-ahead buffer a flush empties.
class PageConsole : public pc::Dos {
  public:
    PageConsole(Page& page, pc::KeyboardService& keyboard);

    pc::DeviceInfo device_information(pc::Handle handle) override;
    std::optional<std::uint8_t> read_standard_input() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    void write_console(std::uint8_t character) override;
    void flush_and_wait_for_key() override;

  private:
    void exit_process(std::uint8_t status) override;

    Page& page_;
    pc::KeyboardService& keyboard_;
    bool break_checking_ = true;
};

}  // namespace host
