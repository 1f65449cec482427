#pragma once

#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "text/text_string.hpp"

namespace keyboard {

// Thrown by `poll_key` when redirected standard input has run out: the program ends as it
// ends normally, without the clearing that the Q key does first.
struct InputEnded {};

// Whether a standard handle is redirected: a file, or a character device that is neither the
// console's input nor its output.
bool is_redirected(pc::DeviceInfo info);

// Whether the BIOS delivers the keys of a 101/102-key keyboard through its enhanced service,
// from its model byte and keyboard status byte.
bool has_enhanced_keyboard(std::uint8_t model_byte, std::uint8_t keyboard_status_byte);

// The key poll: looks once at the keyboard, or reads one character of redirected standard
// input, and never waits for a key.
class Keyboard {
  public:
    // Makes the console test and reads the BIOS bytes, once, at start-up.
    Keyboard(pc::KeyboardService& service, pc::Dos& dos);

    bool input_redirected() const { return input_redirected_; }
    bool output_redirected() const { return output_redirected_; }

    // "" when no key is waiting; one character for an ordinary key; NUL and the scan code for a
    // recognised extended key. Reading redirected input, the next byte, whatever its value.
    text::TextString poll_key();

  private:
    text::TextString poll_keyboard();
    text::TextString read_redirected_input();
    bool is_extended(pc::Keystroke keystroke) const;

    pc::KeyboardService& service_;
    pc::Dos& dos_;
    bool input_redirected_;
    bool output_redirected_;
    bool enhanced_keyboard_;
};

// A copy of `text` with "a" to "z" turned into "A" to "Z" and every other byte unchanged.
text::TextString to_upper(const text::TextString& text);

}  // namespace keyboard
