#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/keys/keystroke_queue.hpp"
#include "host/picture/picture_output.hpp"
#include "host/win32_keys/key_messages.hpp"
#include "host/window/window_picture.hpp"
#include "pc/video_adapter.hpp"

namespace host::win32 {

// The display: a window that shows the video adapter's 320x200 picture in the 4:3 shape of the
// monitor it was made for, inside a border of the border colour, and turns its key messages into
// keystrokes. It paints its picture itself and sends Windows only what changed.
class Window : public PictureOutput, private NativeWindow {
  public:
    // The window; none when Windows cannot make one.
    static std::unique_ptr<Window> open();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes the messages that wait for the window: closing, exposure, resizing, and keys typed
    // into it into `keys`, as many as it has room for.
    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return is_closed_; }
    // Presents the picture when it changed and a refresh is due, also the whole window after
    // Windows resized or exposed it, and saves the picture when Print Screen asked for it.
    // Returns the milliseconds until a present or title change that still waits is due, or -1.
    int present_if_due(const pc::VideoAdapter& video) override {
        return picture_.present_if_due(video);
    }

  private:
    // The window's state; its handle comes with the first message Windows sends it.
    Window();
    static LRESULT CALLBACK take_message(HWND window, UINT message, WPARAM w, LPARAM l);
    // Takes the oldest message numbered from `first` to `last`; false when none waits.
    bool take_message_in(UINT first, UINT last);
    // Whether the window took the message itself: false sends it on to Windows' own handling.
    bool take(UINT message, WPARAM w, LPARAM l);
    void take_key_down(WPARAM virtual_key, LPARAM flags);
    void take_key_up(WPARAM virtual_key, LPARAM flags);
    void take_character(wchar_t unit);
    void push(std::optional<pc::Keystroke> keystroke);
    void toggle_full_screen();

    // NativeWindow: the picture is painted on a canvas of the window's own, as large as its
    // client area, and sent to it.
    std::optional<Canvas> canvas() override;
    void show(Rectangle area) override;
    void set_title(const char* title) override;
    // Sends the `area` of the canvas to the window's `device`.
    void send(HDC device, Rectangle area) const;

    HWND window_ = nullptr;
    // The picture as painted, in 0x00RRGGBB pixels, canvas_size_ large, top row first: Windows
    // asks for parts of it again when it exposes them.
    std::vector<std::uint32_t> canvas_;
    Size canvas_size_{0, 0};
    WindowPicture picture_;
    bool is_closed_ = false;
    // Whether Print Screen's press came as a key-down: Windows often sends its release only.
    bool print_screen_is_down_ = false;
    // Where the window was before it went full screen.
    WINDOWPLACEMENT placement_{};
    Keyboard keyboard_;
    // The queue that the messages taken now put their keystrokes in.
    KeystrokeQueue* keys_ = nullptr;
    // The first half of a character outside the Basic Multilingual Plane.
    wchar_t high_surrogate_ = 0;
};

}  // namespace host::win32
