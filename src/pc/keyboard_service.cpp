/*
 * Keeps waiting keystrokes in a ring: head_ marks the oldest, count_ how many follow, and peek
 * lets the host refill only an empty ring.
 */
#include "pc/keyboard_service.hpp"

#include <cassert>

namespace pc {

KeyboardService::KeyboardService(KeySource& source, std::uint8_t model_byte,
                                 std::uint8_t keyboard_status_byte)
    : source_(source), model_byte_(model_byte), keyboard_status_byte_(keyboard_status_byte) {}

std::optional<Keystroke> KeyboardService::peek() {
    if (is_empty()) {
        source_.pump_keys(*this);
    }
    // The host may have pushed nothing, so emptiness is tested again.
    if (is_empty()) {
        return std::nullopt;
    }
    return buffer_[head_];
}

Keystroke KeyboardService::read() {
    assert(!is_empty());
    const Keystroke oldest = buffer_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    return oldest;
}

bool KeyboardService::push(Keystroke keystroke) {
    if (is_full()) {
        return false;
    }
    // With head_ 13 and count_ 4, slot (13 + 4) % 15 = 2.
    buffer_[(head_ + count_) % capacity] = keystroke;
    ++count_;
    return true;
}

}  // namespace pc
