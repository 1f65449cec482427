/*
 * Feeds the machine's keyboard from the terminal, blocking until a keystroke is queued or an end
 * is requested. Each pass checks for that request, reads, decodes, and sleeps only if the keyboard
 * is still empty. Bytes that find it full stay buffered for the next call.
 */
#include "host/input.hpp"

#include <poll.h>

#include "pc/machine.hpp"

namespace host {
namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr int escape_timeout_ms = 50;

}  // namespace

Input::Input(Terminal& terminal, const EndSignals& signals)
    : terminal_(terminal), signals_(signals) {}

void Input::pump_keys(pc::KeyboardService& keyboard) {
    for (;;) {
        stop_if_asked();
        read_terminal();
        decode_into(keyboard);
        if (!keyboard.is_empty()) {
            return;
        }
        if (!wait_for_input()) {
            if (const auto escape = decoder_.time_out()) {
                keyboard.push(*escape);
                return;
            }
        }
    }
}

void Input::stop_if_asked() const {
    if (signals_.is_raised() || terminal_.is_hung_up()) {
        throw pc::EndRequested{};
    }
}

void Input::read_terminal() {
    // A read refills the buffer from its start, so it must wait until the earlier bytes are
    // decoded.
    if (byte_count_ == 0) {
        first_byte_ = 0;
        byte_count_ = terminal_.read_available(bytes_);
    }
}

void Input::decode_into(pc::KeyboardService& keyboard) {
    while (byte_count_ > 0 && !keyboard.is_full()) {
        const std::uint8_t byte = bytes_[first_byte_++];
        --byte_count_;
        if (const auto keystroke = decoder_.feed(byte)) {
            keyboard.push(*keystroke);
        }
    }
}

bool Input::wait_for_input() const {
    const int timeout_ms = decoder_.is_waiting() ? escape_timeout_ms : -1;
    std::array<pollfd, 2> watched{{{terminal_.fd(), POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}}};
    // Only a timeout gives 0; a poll interrupted by a signal gives -1, which counts as true, so
    // the caller loops and checks for an end.
    return ::poll(watched.data(), watched.size(), timeout_ms) != 0;
}

}  // namespace host
