#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/keystroke.hpp"

namespace host {

// Turns the bytes a terminal in raw mode sends for its keys (ASCII, UTF-8, xterm-style escape
// sequences, ESC as the Alt prefix, and the ESC [ code ; modifiers u of kitty's keyboard protocol)
// into the keystroke words of a PC with a 101/102-key keyboard.
// A byte completes at most one keystroke; bytes that make no keystroke are dropped, and so are the
// terminal's strings (DCS, SOS, OSC, PM, APC) and replies that arrive after their time.
class TerminalKeyDecoder {
  public:
    // Takes the next byte from the terminal; the keystroke it completes, if any.
    std::optional<pc::Keystroke> feed(std::uint8_t byte);

    // Whether the bytes so far may be the start of something longer: the caller then waits a short
    // time for more and calls `time_out` if none comes.
    bool is_waiting() const { return stage_ != Stage::ground; }

    // Tells the decoder that no byte followed in time: a pending ESC is the Esc key (ESC ESC is
    // Alt+Esc), an unfinished sequence, string or character is dropped.
    std::optional<pc::Keystroke> time_out();

  private:
    enum class Stage : std::uint8_t {
        ground,
        escape,                    // after ESC, or ESC ESC
        control_sequence,          // after ESC [ or ESC O
        linux_function_key,        // after ESC [ [, the Linux console's prefix of F1 to F5
        utf8_character,            // within a multi-byte UTF-8 character
        operating_system_command,  // within an OSC string, which ends at ST (ESC \) or BEL
        control_string,            // within a DCS, SOS, PM or APC string, which ends at ST
        string_escape,             // after ESC within a string
    };

    // The fields of a control sequence read so far: ESC [ 15 ; 2 ~ has the key 15 and the
    // modifiers 2. Kitty's ESC [ 119 : 87 ; 6 : 1 u adds, after colons, the key's alternate codes
    // (87) and the event type (1).
    struct ControlSequence {
        // Key sequences carry at most a key and its modifiers.
        static constexpr std::size_t max_parameters = 2;
        // A key code with its shifted and base layout codes; the modifiers with an event type.
        static constexpr std::array<std::size_t, max_parameters> max_fields{3, 2};

        std::uint32_t key = 0;         // a key number or a Unicode key code; 0 when absent or empty
        std::uint16_t modifiers = 0;   // 0 when absent or empty
        std::uint16_t event_type = 0;  // 0 when absent or empty
        std::size_t parameter_count = 0;
        std::size_t field = 0;  // of the parameter being read: 0 before its first colon
        bool has_alternate_keys = false;
        // Set by a private marker, an intermediate byte, too many parameters or too many fields,
        // none of which a key sequence has.
        bool is_unsupported = false;

        void add_digit(std::uint8_t digit);
        void start_next_parameter();
        void start_next_field();
    };

    // A multi-byte UTF-8 character read so far.
    struct Utf8Character {
        char32_t code_point = 0;
        char32_t minimum = 0;  // the smallest code point that needs this many bytes
        std::size_t continuation_bytes_left = 0;
    };

    std::optional<pc::Keystroke> feed_ground(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_escape(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_control_sequence(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_linux_function_key(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_utf8_character(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_string(std::uint8_t byte);
    std::optional<pc::Keystroke> feed_string_escape(std::uint8_t byte);
    std::optional<pc::Keystroke> end_control_sequence(std::uint8_t final_byte);
    void start_utf8_character(std::uint8_t lead_byte);
    void start_string(Stage string);
    // Drops what is pending and decodes `byte` as if it came first.
    std::optional<pc::Keystroke> abandon_and_decode(std::uint8_t byte);
    void reset();

    Stage stage_ = Stage::ground;
    bool is_alt_prefixed_ = false;  // ESC ESC: Alt applies to the key that follows
    ControlSequence sequence_;
    Utf8Character character_;
};

}  // namespace host
