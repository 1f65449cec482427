#pragma once

#include <chrono>

#include "host/keys/keystroke_queue.hpp"
#include "host/picture/picture_output.hpp"
#include "host/win32/console_keys.hpp"
#include "host/win32/end_events.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace host::win32 {

class StandardInput;

// The machine's keyboard and the heartbeat of its window: keys typed into the window and at the
// console become keystrokes, in the order they came. When no key is waiting it presents what
// changed and then sleeps until a message, a console key, an end request or the next refresh that
// is due, so an idle program costs next to nothing.
class EventLoop : public pc::KeySource {
  public:
    // `console_input` is the console's keyboard, null without a console.
    EventLoop(const EndEvents& end_events, HANDLE console_input, PictureOutput* window,
              const pc::VideoAdapter& video);

    void pump_keys(pc::KeyboardService& keyboard) override;

    // Keeps the window answered and its picture shown while the program reads redirected
    // input: cheap, it looks at the window only every few milliseconds.
    void keep_window_alive();
    // Waits until the pipe of standard input has the next byte read, keeping the window alive
    // meanwhile.
    void wait_for_byte_of_pipe(StandardInput& standard_input);

  private:
    void stop_if_asked() const;
    void take_window_messages();
    // While redirected input is the keys, the window's keys are of no use: they go, so that none
    // waits in the window's queue.
    void take_window_messages_dropping_keys();
    // Sleeps until a message for the window, an end request, a console key when
    // `watch_console`, or `event` (when given) comes, at most `timeout_ms` (-1: no limit); true
    // when `event` came.
    bool sleep(int timeout_ms, bool watch_console, HANDLE event = nullptr) const;
    int present_if_due();

    const EndEvents& end_events_;
    ConsoleKeys console_keys_;
    PictureOutput* window_;
    const pc::VideoAdapter& video_;
    KeystrokeQueue keys_;
    std::chrono::steady_clock::time_point next_look_at_window_{};
};

}  // namespace host::win32
