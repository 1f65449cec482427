#pragma once

#include "pc/video_adapter.hpp"
#include "screen/screen.hpp"

namespace support {

// A text screen that shows nothing.
class NoTextScreen : public pc::TextScreen {
  public:
    void blank(pc::TextArea, int) override {}
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
};

// A screen on a video adapter of its own, started in the console's text mode.
struct TestScreen {
    explicit TestScreen(pc::VideoSetup setup = {}) : video(setup, text), screen(video) {}

    void enter_graphics_mode() {
        const screen::Argument mode[] = {1};
        screen.set_screen_mode(mode);
    }

    NoTextScreen text;
    pc::VideoAdapter video;
    screen::Screen screen;
};

inline pc::VideoSetup setup_of(pc::VideoHardware display) {
    pc::VideoSetup setup;
    setup.hardware = display;
    setup.equipment_byte = pc::equipment_byte_of(display);
    return setup;
}

}  // namespace support
