#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/keys/keystroke_queue.hpp"
#include "host/linux/signals.hpp"
#include "host/posix/polled_output.hpp"
#include "host/posix/terminal.hpp"
#include "host/terminal_input/terminal_keys.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The machine's keyboard and the heartbeat of its display: keys typed into the window and into
// the controlling terminal become keystrokes, in the order they came. When no key is waiting it
// presents what changed and then sleeps until input, a signal or the next refresh that is due,
// so an idle program costs next to nothing.
class EventLoop : public pc::KeySource {
  public:
    EventLoop(Terminal& terminal, const EndSignals& signals, PolledOutput* display,
              const pc::VideoAdapter& video);

    void pump_keys(pc::KeyboardService& keyboard) override;

    // Keeps the display answered and its picture shown while the program reads redirected
    // input: cheap, it looks at the display only every few milliseconds.
    void keep_display_alive();
    // Waits until `fd` can be read, keeping the display alive meanwhile.
    void wait_until_readable(int fd);
    // When SIGTSTP asked for a stop: gives the terminal back, stops the process and takes the
    // terminal again once the process continues, the display then drawing all of its picture.
    void stop_process_if_asked() const;

  private:
    using Clock = std::chrono::steady_clock;

    void stop_if_asked() const;
    void take_display_events();
    // While redirected input takes the keyboard's place, keys typed into the display are not
    // the program's: they are taken from the display, so that they cannot pile up there, and
    // dropped.
    void take_display_events_dropping_keys();
    void take_terminal_keys();
    void time_out_escape();
    // Queues the keystroke the decoder returned and those it held back.
    void push_decoded(std::optional<pc::Keystroke> keystroke);
    // Sleeps until the display has events or can write more, the terminal when `watch_terminal`,
    // `extra_fd` or a signal has something, at most `timeout_ms` (-1: no limit); true when
    // `extra_fd` is readable. The display is told when its events are ready.
    bool sleep(int extra_fd, bool watch_terminal, int timeout_ms);
    // Presents the display's picture when it changed and a refresh is due; the milliseconds
    // until a present that still waits is due, or -1.
    int present_if_due();
    int display_timeout_ms();

    Terminal& terminal_;
    const EndSignals& signals_;
    PolledOutput* display_;
    const pc::VideoAdapter& video_;
    TerminalKeyDecoder decoder_;
    KeystrokeQueue keys_;
    Clock::time_point escape_deadline_{};
    Clock::time_point next_look_at_display_{};
};

}  // namespace host
