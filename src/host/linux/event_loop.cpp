#include "host/linux/event_loop.hpp"

#include <poll.h>

#include <algorithm>
#include <array>

#include "host/timing/frame_pacer.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr auto escape_timeout = std::chrono::milliseconds(50);
// How often a display without an event descriptor is looked at, and how often the display is
// looked at while redirected input is read.
constexpr auto display_poll_interval = std::chrono::milliseconds(10);
constexpr auto display_look_interval = std::chrono::milliseconds(4);

}  // namespace

EventLoop::EventLoop(Terminal& terminal, const EndSignals& signals, PolledOutput* display,
                     const pc::VideoAdapter& video)
    : terminal_(terminal), signals_(signals), display_(display), video_(video) {}

void EventLoop::pump_keys(pc::KeyboardService& keyboard) {
    // What the keys so far did shows even while more keys keep coming.
    present_if_due();
    for (;;) {
        stop_if_asked();
        take_display_events();
        take_terminal_keys();
        time_out_escape();
        keys_.hand_to(keyboard);
        if (!keyboard.is_empty()) {
            return;
        }
        sleep(-1, true, display_timeout_ms());
    }
}

void EventLoop::keep_display_alive() {
    const Clock::time_point now = Clock::now();
    if (!display_ || now < next_look_at_display_) {
        return;
    }
    next_look_at_display_ = now + display_look_interval;
    stop_if_asked();
    // A look that does not wait, for what came meanwhile.
    sleep(-1, false, 0);
    take_display_events_dropping_keys();
    present_if_due();
}

int EventLoop::present_if_due() {
    return display_ ? display_->present_if_due(video_) : -1;
}

void EventLoop::wait_until_readable(int fd) {
    for (;;) {
        stop_if_asked();
        take_display_events_dropping_keys();
        if (sleep(fd, false, display_timeout_ms())) {
            return;
        }
    }
}

void EventLoop::stop_if_asked() const {
    stop_process_if_asked();
    if (signals_.is_raised() || terminal_.is_hung_up() || (display_ && display_->is_closed())) {
        throw pc::EndRequested{};
    }
}

void EventLoop::stop_process_if_asked() const {
    if (signals_.is_stop_asked()) {
        terminal_.give_back_for_stop();
        signals_.stop_process();
        terminal_.take_back_after_stop();
    }
}

void EventLoop::take_display_events() {
    if (display_) {
        display_->take_events(keys_);
        stop_if_asked();
    }
}

void EventLoop::take_display_events_dropping_keys() {
    take_display_events();
    keys_.clear();
}

void EventLoop::take_terminal_keys() {
    if (!keys_.is_empty()) {
        return;
    }
    // Each byte makes at most one keystroke, and the decoder holds back a few, so what is read
    // always fits the empty queue.
    std::array<std::uint8_t, KeystrokeQueue::capacity - TerminalKeyDecoder::most_held> bytes{};
    const std::size_t count = terminal_.read_available(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        push_decoded(decoder_.feed(bytes[i]));
    }
    if (count > 0) {
        escape_deadline_ = Clock::now() + escape_timeout;
    }
    stop_if_asked();
}

void EventLoop::time_out_escape() {
    if (decoder_.is_waiting() && Clock::now() >= escape_deadline_) {
        push_decoded(decoder_.time_out());
    }
}

void EventLoop::push_decoded(std::optional<pc::Keystroke> keystroke) {
    for (; keystroke; keystroke = decoder_.take_held()) {
        keys_.push(*keystroke);
    }
}

// Presents what changed when a refresh is due; the time until the next thing to do.
int EventLoop::display_timeout_ms() {
    int timeout_ms = present_if_due();
    if (display_ && display_->needs_polling()) {
        timeout_ms = sooner(timeout_ms, timeout_of(display_poll_interval));
    }
    if (decoder_.is_waiting()) {
        timeout_ms = sooner(timeout_ms, milliseconds_until(escape_deadline_));
    }
    return timeout_ms;
}

bool EventLoop::sleep(int extra_fd, bool watch_terminal, int timeout_ms) {
    // Bytes read ahead of the keys, and the display's events read already, are taken at once,
    // though their descriptors have nothing new.
    if ((watch_terminal && terminal_.has_read_ahead()) ||
        (display_ && display_->has_events_waiting())) {
        timeout_ms = 0;
    }
    std::array<pollfd, 5> watched{{
        {extra_fd, POLLIN, 0},
        {watch_terminal && !terminal_.is_hung_up() ? terminal_.fd() : -1, POLLIN, 0},
        {signals_.wake_fd(), POLLIN, 0},
        {display_ ? display_->event_fd() : -1, POLLIN, 0},
        {display_ ? display_->output_fd() : -1, POLLOUT, 0},
    }};
    if (::poll(watched.data(), watched.size(), timeout_ms) <= 0) {
        return false;
    }
    if (watched[3].revents != 0) {
        display_->note_events_ready();
    }
    return watched[0].revents != 0;
}

}  // namespace host
