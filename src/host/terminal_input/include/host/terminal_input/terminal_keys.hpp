#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/keys/keystroke_queue.hpp"
#include "host/keys/utf8_decoder.hpp"
#include "host/terminal_input/terminal_tokenizer.hpp"
#include "pc/keystroke.hpp"

namespace host {

// Turns the bytes a terminal in raw mode sends for its keys (ASCII, UTF-8, xterm-style escape
// sequences, ESC as the Alt prefix, and the ESC [ code ; modifiers u of kitty's keyboard protocol)
// into the keystroke words of a PC with a 101/102-key keyboard.
// A byte completes at most one keystroke; bytes that make no keystroke are dropped, and so are the
// terminal's strings (DCS, SOS, OSC, PM, APC) and replies that arrive after their time. A string
// that no terminator ends was typed: ESC P is Alt+Shift+P, and what follows it keys of its own.
class TerminalKeyDecoder {
  public:
    // The most keystrokes held back at a time: those of a string that no terminator ended, the
    // Alt key of its introducer and the keys of a short text (a longer one is no typing and is
    // dropped), and the keystroke of the byte that ended it.
    static constexpr std::size_t most_held = 18;

    // Takes the next byte from the terminal; the keystroke it completes, if any.
    std::optional<pc::Keystroke> feed(std::uint8_t byte);

    // Whether the bytes so far may be the start of something longer: the caller then waits a short
    // time for more and calls `time_out` if none comes.
    bool is_waiting() const {
        return tokenizer_.is_waiting() || stage_ != Stage::ground ||
               character_.is_within_character();
    }

    // Tells the decoder that no byte followed in time: a pending ESC is the Esc key (ESC ESC is
    // Alt+Esc), an unfinished string is keys, an unfinished sequence or character is dropped.
    std::optional<pc::Keystroke> time_out();

    // The keystrokes that `feed` or `time_out` completed beyond the one it returned, oldest
    // first; taken one at a time after each of those calls.
    std::optional<pc::Keystroke> take_held() { return held_.pop(); }

  private:
    // What the decoder waits for beyond a token the tokenizer has not finished.
    enum class Stage : std::uint8_t {
        ground,
        linux_function_key,  // after ESC [ [, the Linux console's prefix of F1 to F5
    };

    std::optional<pc::Keystroke> decode(const Token& token);
    std::optional<pc::Keystroke> decode_alone(const Token& token, bool is_alt_prefixed);
    std::optional<pc::Keystroke> decode_character(std::uint8_t byte);
    std::optional<pc::Keystroke> decode_escape();
    std::optional<pc::Keystroke> decode_escape_sequence(std::uint8_t byte, bool is_alt_prefixed);
    std::optional<pc::Keystroke> decode_control_sequence(bool is_alt_prefixed);
    std::optional<pc::Keystroke> decode_linux_function_key(std::uint8_t final_byte,
                                                           bool is_alt_prefixed);
    void reset();
    // Holds the keystrokes of a string that no terminator ended, if one just ended.
    void hold_unfinished_string();
    // `keystroke`, or the oldest held one, with `keystroke` held after it.
    std::optional<pc::Keystroke> first_of(std::optional<pc::Keystroke> keystroke);

    TerminalTokenizer tokenizer_;
    Stage stage_ = Stage::ground;
    // ESC ESC: Alt applies to the key that follows, or after ESC [ [ to the function key.
    bool is_alt_prefixed_ = false;
    Utf8Decoder character_;  // a character beyond ASCII
    KeystrokeQueue held_;
};

}  // namespace host
