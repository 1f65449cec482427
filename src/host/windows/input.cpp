#include "host/windows/input.hpp"

#include "host/windows/standard_input.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

// How often the window is looked at while redirected input is read, and how often a pipe that
// has nothing yet is looked into again.
constexpr auto window_look_interval = std::chrono::milliseconds(4);
constexpr int pipe_poll_ms = 10;

}  // namespace

Input::Input(const EndEvents& end_events, Window* window, const pc::VideoAdapter& video)
    : end_events_(end_events), window_(window), video_(video) {}

void Input::pump_keys(pc::KeyboardService& keyboard) {
    // What the keys so far did shows even while more keys keep coming.
    present_if_due();
    for (;;) {
        take_window_messages();
        while (!keyboard.is_full()) {
            const auto keystroke = keys_.pop();
            if (!keystroke) {
                break;
            }
            keyboard.push(*keystroke);
        }
        if (!keyboard.is_empty()) {
            return;
        }
        sleep(present_if_due());
    }
}

void Input::keep_window_alive() {
    const auto now = std::chrono::steady_clock::now();
    if (!window_ || now < next_look_at_window_) {
        return;
    }
    next_look_at_window_ = now + window_look_interval;
    take_window_messages();
    present_if_due();
}

void Input::wait_until_readable(const StandardInput& standard_input) {
    while (!standard_input.is_readable()) {
        take_window_messages();
        sleep(sooner(present_if_due(), pipe_poll_ms));
    }
}

void Input::stop_if_asked() const {
    if (end_events_.is_raised() || (window_ && window_->is_closed())) {
        throw pc::EndRequested{};
    }
}

void Input::take_window_messages() {
    stop_if_asked();
    if (window_) {
        window_->take_messages(keys_);
        stop_if_asked();
    }
}

void Input::sleep(int timeout_ms) const {
    const HANDLE end_event = end_events_.event();
    ::MsgWaitForMultipleObjectsEx(1, &end_event,
                                  timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

int Input::present_if_due() {
    return window_ ? window_->present_if_due(video_) : -1;
}

}  // namespace host
