#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/keystroke.hpp"

namespace pc {

class KeyboardService;

// The host's keyboard: moves the keystrokes of real key events into the type-ahead buffer.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Called when the program asks for a keystroke and the buffer is empty. The host may wait
    // here for its next input or display refresh; it pushes what arrived into `keyboard`.
    virtual void pump_keys(KeyboardService& keyboard) = 0;
};

// Stand-in for the PC keyboard service: the type-ahead buffer of keystroke words, its status
// query and its read, and the BIOS bytes that tell which keyboard and which service the PC has.
class KeyboardService {
  public:
    // Like the PC's 32-byte buffer, it holds fifteen keystrokes.
    static constexpr std::size_t capacity = 15;

    // BIOS model byte (F000:FFFE) of an AT-class machine and keyboard status byte (0040:0096)
    // with its flag for a 101/102-key keyboard.
    static constexpr std::uint8_t at_model_byte = 0xFC;
    static constexpr std::uint8_t enhanced_keyboard_present = 0x10;

    KeyboardService(KeySource& source, std::uint8_t model_byte = at_model_byte,
                    std::uint8_t keyboard_status_byte = enhanced_keyboard_present);

    std::uint8_t model_byte() const { return model_byte_; }
    std::uint8_t keyboard_status_byte() const { return keyboard_status_byte_; }

    // Status query: the oldest keystroke, left in the buffer; none when the buffer is empty
    // even after the host was given the chance to fill it.
    std::optional<Keystroke> peek();
    // Read: removes the oldest keystroke. Only called after `peek` found one.
    Keystroke read();

    // Puts a keystroke at the end of the buffer. A full buffer drops the new keystroke, never an
    // old one, and returns false.
    bool push(Keystroke keystroke);
    bool is_full() const { return count_ == capacity; }
    bool is_empty() const { return count_ == 0; }
    // Discards every keystroke waiting in the buffer.
    void flush() { count_ = 0; }

  private:
    KeySource& source_;
    std::uint8_t model_byte_;
    std::uint8_t keyboard_status_byte_;
    std::array<Keystroke, capacity> buffer_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace pc
