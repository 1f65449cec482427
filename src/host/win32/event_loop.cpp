/*
 * Waits for keys, window messages, pipe bytes and the end event in one place, while keeping the
 * window's picture current. Each wait first takes what has arrived and shows a due frame, then
 * sleeps until something new comes or the next frame is due. A raised end event or a closed window
 * leaves these waits as a pc::EndRequested exception.
 */
#include "host/win32/event_loop.hpp"

#include <array>

#include "host/win32/standard_input.hpp"
#include "pc/machine.hpp"

namespace host::win32 {
namespace {

// How often the window is looked at while redirected input is read.
constexpr auto window_look_interval = std::chrono::milliseconds(4);

}  // namespace

EventLoop::EventLoop(const EndEvents& end_events, HANDLE console_input, PictureOutput* window,
                     const pc::VideoAdapter& video)
    : end_events_(end_events), console_keys_(console_input), window_(window), video_(video) {}

void EventLoop::pump_keys(pc::KeyboardService& keyboard) {
    // What the keys so far did shows even while more keys keep coming.
    present_if_due();
    for (;;) {
        take_window_messages();
        console_keys_.take(keys_);
        keys_.hand_to(keyboard);
        if (!keyboard.is_empty()) {
            return;
        }
        sleep(present_if_due(), true);
    }
}

void EventLoop::keep_window_alive() {
    const auto now = std::chrono::steady_clock::now();
    // Calls less than 4 ms after the last look return at once, which keeps frequent calls cheap.
    if (!window_ || now < next_look_at_window_) {
        return;
    }
    next_look_at_window_ = now + window_look_interval;
    take_window_messages_dropping_keys();
    present_if_due();
}

void EventLoop::wait_for_byte_of_pipe(StandardInput& standard_input) {
    const HANDLE byte_read = standard_input.ask_for_byte();
    for (;;) {
        take_window_messages_dropping_keys();
        if (sleep(present_if_due(), false, byte_read)) {
            return;
        }
    }
}

void EventLoop::stop_if_asked() const {
    if (end_events_.is_raised() || (window_ && window_->is_closed())) {
        throw pc::EndRequested{};
    }
}

void EventLoop::take_window_messages() {
    stop_if_asked();
    if (window_) {
        window_->take_events(keys_);
        // Taking the events may itself have closed the window.
        stop_if_asked();
    }
}

void EventLoop::take_window_messages_dropping_keys() {
    take_window_messages();
    keys_.clear();
}

bool EventLoop::sleep(int timeout_ms, bool watch_console, HANDLE event) const {
    std::array<HANDLE, 3> waited{end_events_.event()};
    DWORD count = 1;
    // Null handles are skipped, so a given event is always last: with the end event alone before
    // it, its index is 1 and count is 2.
    for (HANDLE more : {watch_console ? console_keys_.event() : nullptr, event}) {
        if (more) {
            waited[count++] = more;
        }
    }
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(
        count, waited.data(), timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms),
        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // A new message gives WAIT_OBJECT_0 + count, so it is not taken for the event. If the end
    // event is set too, its lower index wins and the caller's next round throws.
    return event && woken == WAIT_OBJECT_0 + count - 1;
}

int EventLoop::present_if_due() {
    // Without a window no frame is ever due, and sleep turns -1 into INFINITE.
    return window_ ? window_->present_if_due(video_) : -1;
}

}  // namespace host::win32
