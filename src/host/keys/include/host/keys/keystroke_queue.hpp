#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "pc/keyboard_service.hpp"
#include "pc/keystroke.hpp"

namespace host {

// Keystrokes that the host has taken from its devices, in the order they came, until the
// type-ahead buffer has room for them. When it is full, the newest keystroke is dropped: a host
// that must lose none takes from its device only as many as there is `room` for.
class KeystrokeQueue {
  public:
    static constexpr std::size_t capacity = 64;

    void push(pc::Keystroke keystroke) {
        if (count_ < capacity) {
            keystrokes_[(first_ + count_++) % capacity] = keystroke;
        }
    }
    std::optional<pc::Keystroke> pop() {
        if (count_ == 0) {
            return std::nullopt;
        }
        const pc::Keystroke oldest = keystrokes_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return oldest;
    }
    bool is_empty() const { return count_ == 0; }
    std::size_t room() const { return capacity - count_; }
    void clear() { count_ = 0; }
    // Moves the oldest keystrokes into `keyboard`'s type-ahead buffer, as many as it has room for.
    void hand_to(pc::KeyboardService& keyboard) {
        while (!keyboard.is_full()) {
            const std::optional<pc::Keystroke> keystroke = pop();
            if (!keystroke) {
                return;
            }
            keyboard.push(*keystroke);
        }
    }

  private:
    std::array<pc::Keystroke, capacity> keystrokes_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace host
