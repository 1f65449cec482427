/*
 * Splits the bytes a terminal sends into tokens, one byte per call, with stage_ choosing the
 * method that reads the next one. A byte that finishes nothing is stored and yields no token; one
 * that finishes something goes through end(), which builds the token and returns the stage to
 * ground. A token carries only its kind and one byte, while the parameters and text stay in
 * sequence_ and string_ until the next introducer of their kind clears them. A string left without
 * its terminator is set aside in unfinished_ for the caller to take, and is_cut_short_ marks the
 * next token as following an interruption.
 */
#include "host/terminal_input/terminal_tokenizer.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace host {
namespace {

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t control_sequence_introducer = '[';
constexpr std::uint8_t single_shift_3_introducer = 'O';
constexpr std::uint8_t string_terminator = '\\';  // after ESC
constexpr std::uint8_t operating_system_command_introducer = ']';
// ESC P, ESC X, ESC ], ESC ^ and ESC _ open DCS, SOS, OSC, PM and APC strings.
constexpr std::string_view control_string_introducers = "PX]^_";

// Control sequence bytes: parameters 30h to 3Fh, intermediates 20h to 2Fh, a final 40h to 7Eh.
constexpr bool is_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
constexpr bool is_parameter(std::uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
constexpr bool is_private_marker(std::uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}
constexpr bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

constexpr bool is_string_introducer(std::uint8_t byte) {
    return control_string_introducers.find(static_cast<char>(byte)) != std::string_view::npos;
}

// Appends a decimal digit to `value`; a long run of digits saturates.
void append_digit(std::uint32_t& value, std::uint8_t digit) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    // The product is taken in 64 bits so that it can't wrap before the clamp: 429496729 followed
    // by the digit 6 gives 4294967296, stored as 4294967295.
    value =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(value * std::uint64_t{10} + digit, max));
}

}  // namespace

std::uint32_t ControlSequence::value(std::size_t index) const {
    // parameter_count also counts parameters that were not kept, so it is clamped before it bounds
    // the index.
    return index < std::min(parameter_count, max_parameters) ? parameters[index].fields[0] : 0;
}

std::size_t ControlSequence::field_count(std::size_t index) const {
    return index < std::min(parameter_count, max_parameters) ? parameters[index].field_count : 0;
}

std::optional<Token> TerminalTokenizer::feed(std::uint8_t byte) {
    switch (stage_) {
        case Stage::escape:
            return feed_escape(byte);
        case Stage::control_sequence:
            return feed_control_sequence(byte);
        case Stage::control_string:
            return feed_control_string(byte);
        case Stage::string_escape:
            return feed_string_escape(byte);
        case Stage::ground:
            break;
    }
    return feed_ground(byte);
}

// Only a pending ESC yields a token; an unfinished control sequence is dropped. The stage is read
// before end() resets it, and end() runs even if its token is discarded, to return to ground and
// clear is_cut_short_.
std::optional<Token> TerminalTokenizer::time_out() {
    const bool is_escape_pending = stage_ == Stage::escape || stage_ == Stage::string_escape;
    if (stage_ == Stage::control_string || stage_ == Stage::string_escape) {
        keep_unfinished_string();
        is_cut_short_ = stage_ == Stage::string_escape;  // the ESC after the text is lone
    }
    const Token lone_escape = end(TokenKind::escape, 0);
    return is_escape_pending ? std::optional(lone_escape) : std::nullopt;
}

std::optional<UnfinishedString> TerminalTokenizer::take_unfinished_string() {
    // Each unfinished string is handed out once; one not taken is overwritten by the next.
    return std::exchange(unfinished_, std::nullopt);
}

void TerminalTokenizer::keep_unfinished_string() {
    unfinished_ = UnfinishedString{introducer_, string_};
}

std::optional<Token> TerminalTokenizer::feed_ground(std::uint8_t byte) {
    if (byte == escape) {
        stage_ = Stage::escape;
        return std::nullopt;
    }
    return end(TokenKind::character, byte);
}

std::optional<Token> TerminalTokenizer::feed_escape(std::uint8_t byte) {
    if (byte == escape) {
        // The first ESC is lone; the second may start a sequence.
        Token lone_escape = end(TokenKind::escape, 0);
        // end() has just set the stage to ground, so the second ESC has to be made pending after
        // that call.
        stage_ = Stage::escape;
        return lone_escape;
    }
    if (byte == control_sequence_introducer || byte == single_shift_3_introducer) {
        stage_ = Stage::control_sequence;
        pending_ = byte == control_sequence_introducer ? TokenKind::control_sequence
                                                       : TokenKind::single_shift_3;
        // Cleared at the start and not in end(), so that a finished sequence can still be read
        // after its token is returned.
        sequence_ = {};
        return std::nullopt;
    }
    if (is_string_introducer(byte)) {
        stage_ = Stage::control_string;
        introducer_ = byte;
        string_ = {};
        return std::nullopt;
    }
    return end(TokenKind::escape_sequence, byte);
}

std::optional<Token> TerminalTokenizer::feed_control_sequence(std::uint8_t byte) {
    if (is_parameter(byte) || is_intermediate(byte)) {
        add_parameter_byte(byte);
        return std::nullopt;
    }
    if (is_final(byte)) {
        sequence_.final_byte = byte;
        return end(pending_, byte);
    }
    return cut_short(byte);
}

void TerminalTokenizer::add_parameter_byte(std::uint8_t byte) {
    ControlSequence& sequence = sequence_;
    if (is_intermediate(byte)) {
        // Only the first intermediate is kept, but the count goes on, so that readers can reject
        // sequences with several.
        if (sequence.intermediate_count++ == 0) {
            sequence.intermediate = byte;
        }
        return;
    }
    if (sequence.intermediate_count > 0) {
        sequence.is_malformed = true;  // parameters come before intermediates
        return;
    }
    if (is_private_marker(byte)) {
        // A marker counts only ahead of all parameters: ESC [ ? 1 is well formed, ESC [ 1 ? and
        // ESC [ ? ? are not.
        const bool is_first = sequence.parameter_count == 0 && sequence.private_marker == 0;
        if (is_first) {
            sequence.private_marker = byte;
        }
        sequence.is_malformed |= !is_first;
        return;
    }
    add_parameter_digit_or_separator(byte);
}

void TerminalTokenizer::add_parameter_digit_or_separator(std::uint8_t byte) {
    ControlSequence& sequence = sequence_;
    // A leading separator thus makes two parameters, the first empty: ESC [ ; 5 A has the count 2
    // and 5 as its second value.
    sequence.parameter_count = std::max<std::size_t>(sequence.parameter_count, 1);  // may be empty
    if (byte == ';') {
        ++sequence.parameter_count;
        return;
    }
    sequence.has_sub_parameters |= byte == ':';
    if (sequence.parameter_count > ControlSequence::max_parameters) {
        return;  // counted, not kept
    }
    ControlSequence::Parameter& parameter = sequence.parameters[sequence.parameter_count - 1];
    if (byte == ':') {
        // Fields are counted past max_fields too, while their digits are dropped. In 1;5:3 the
        // colon moves the second parameter on, so 5 goes to fields[0] and 3 to fields[1].
        ++parameter.field_count;
    } else if (parameter.field_count <= ControlSequence::max_fields) {
        append_digit(parameter.fields[parameter.field_count - 1],
                     static_cast<std::uint8_t>(byte - '0'));
    }
}

std::optional<Token> TerminalTokenizer::feed_control_string(std::uint8_t byte) {
    if (byte == escape) {
        stage_ = Stage::string_escape;
        return std::nullopt;
    }
    // BEL ends only ESC ] strings; in the others it is stored as text.
    if (byte == bell && introducer_ == operating_system_command_introducer) {
        return end(TokenKind::control_string, introducer_);
    }
    add_string_byte(byte);
    return std::nullopt;
}

std::optional<Token> TerminalTokenizer::feed_string_escape(std::uint8_t byte) {
    if (byte == string_terminator) {
        return end(TokenKind::control_string, introducer_);
    }
    // An ESC that is not ST ends the string unfinished and starts what follows it.
    keep_unfinished_string();
    // The flag stays set until the next token takes it: ESC P a ESC [ A sets aside P with the text
    // a, then yields a control sequence marked as following a cut.
    is_cut_short_ = true;
    stage_ = Stage::escape;
    return feed_escape(byte);
}

void TerminalTokenizer::add_string_byte(std::uint8_t byte) {
    if (string_.size == ControlString::capacity) {
        // Further bytes are still consumed up to the terminator, so the excess never turns into
        // character tokens.
        string_.is_overlong = true;
        return;
    }
    string_.text[string_.size++] = static_cast<char>(byte);
}

// The interrupting byte is read afresh: an ESC starts a new sequence, anything else becomes a
// character token that carries the flag at once.
std::optional<Token> TerminalTokenizer::cut_short(std::uint8_t byte) {
    is_cut_short_ = true;
    stage_ = Stage::ground;
    return feed_ground(byte);
}

Token TerminalTokenizer::end(TokenKind kind, std::uint8_t byte) {
    // The flag is copied before it is cleared, so it marks exactly one token; callers must set it
    // before calling.
    const Token token{kind, byte, is_cut_short_};
    stage_ = Stage::ground;
    is_cut_short_ = false;
    return token;
}

}  // namespace host
