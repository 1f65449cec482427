#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "host/web/on_screen_keys.hpp"
#include "host/web/page_canvas.hpp"
#include "host/web/page_keyboard.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The web page as the machine: its keyboard events and the keys typed ahead by its link become
// keystrokes, taken from the page only as the type-ahead buffer has room for them; its canvas
// shows the picture, and its console text is the operating system's console, which neither
// standard handle is redirected from. When no key waits, the program sleeps until the browser has
// an event for it, or until the next animation frame when the picture changed, so an idle page
// costs nothing.
class Page : public pc::Dos, public pc::TextScreen, public pc::KeySource {
  public:
    // Shows `keys` on the screen for touch.
    explicit Page(std::span<const OnScreenKey> keys);

    // Whether the page can show the colour graphics: a browser with a 2D canvas.
    bool has_canvas() const { return canvas_.has_value(); }
    // The keyboard whose type-ahead buffer the page fills, and the picture it shows.
    void connect(pc::KeyboardService& keyboard, const pc::VideoAdapter& video) {
        keyboard_ = &keyboard;
        video_ = &video;
    }

    // pc::KeySource
    void pump_keys(pc::KeyboardService& keyboard) override;

    // pc::Dos
    pc::DeviceInfo device_information(pc::Handle handle) override;
    std::optional<std::uint8_t> read_standard_input() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    void write_console(std::uint8_t character) override;
    void flush_and_wait_for_key() override;

    // pc::TextScreen: the console text is blanked whole; it shows no cursor.
    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}

  private:
    void exit_process(std::uint8_t status) override;

    void take_typed_ahead(pc::KeyboardService& keyboard);
    void take_events(pc::KeyboardService& keyboard);
    // Takes the oldest event that waits; the key's code is in `code_`.
    PageEvent take_event();
    void take_key_down(pc::KeyboardService& keyboard);
    // Lets the browser save the picture as it is shown now.
    void save_picture();
    void wait_for_event();
    void show_next_frame();
    void present();

    std::optional<PageCanvas> canvas_;
    PageKeyboard keys_;
    pc::KeyboardService* keyboard_ = nullptr;
    const pc::VideoAdapter* video_ = nullptr;
    bool break_checking_ = true;
    // When keys that keep coming without a pause next let the browser show a frame: a while
    // after the browser last had its turn.
    double next_frame_ms_ = 0;
    // The event taken last: its key's code, character and modifiers.
    std::array<char, 32> code_{};
    std::uint32_t character_ = 0;
    std::uint32_t modifiers_ = 0;
};

}  // namespace host
