#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// What a terminal's bytes are made of, as ECMA-48 lays them out.
enum class TokenKind : std::uint8_t {
    character,         // a byte outside any sequence, ESC excepted: text, a control or UTF-8
    escape,            // a lone ESC: one followed by another ESC, or by nothing in time
    escape_sequence,   // ESC and a byte that opens no sequence or string, such as ESC x
    control_sequence,  // CSI, ESC [, with its parameters, intermediates and final byte
    single_shift_3,    // SS3, ESC O, read like a control sequence: ESC O 1 ; 2 P has parameters
    control_string,    // DCS, SOS, OSC, PM or APC: ESC P, X, ], ^ or _, text and its end
};

struct Token {
    TokenKind kind;
    // A character's byte, the byte after an escape sequence's ESC, a control sequence's final
    // byte or a control string's introducer (P, X, ], ^ or _); 0 for a lone ESC.
    std::uint8_t byte = 0;
    // A sequence or string before this token was cut short by a byte that has no place in it; its
    // bytes make no token.
    bool follows_cut_short = false;

    friend bool operator==(const Token&, const Token&) = default;
};

// The parameters, intermediates and final byte of a control sequence: ESC [ ? 2026 ; 2 $ y has
// the private marker ?, the parameters 2026 and 2, the intermediate $ and the final y; kitty's
// ESC [ 119 : 87 ; 6 : 1 u has parameters of several fields (sub-parameters) split by colons.
struct ControlSequence {
    // More than any terminal sends; later parameters and fields are counted, not kept.
    static constexpr std::size_t max_parameters = 32;
    static constexpr std::size_t max_fields = 3;

    struct Parameter {
        std::array<std::uint32_t, max_fields> fields{};  // 0 when empty; long numbers saturate
        std::size_t field_count = 1;
    };

    std::array<Parameter, max_parameters> parameters{};
    std::size_t parameter_count = 0;  // 0 when no parameter byte came
    std::uint8_t private_marker = 0;  // <, =, > or ? as the first byte; 0 when none
    std::uint8_t intermediate = 0;    // the first intermediate byte; 0 when none
    std::size_t intermediate_count = 0;
    bool has_sub_parameters = false;  // a colon came
    // A private marker after the first byte, or a parameter byte after an intermediate.
    bool is_malformed = false;
    std::uint8_t final_byte = 0;

    // The first field of parameter `index`; 0 when it is absent, empty or not kept.
    std::uint32_t value(std::size_t index) const;
    // The fields of parameter `index`; 0 when it is absent.
    std::size_t field_count(std::size_t index) const;
};

// The text of a control string, up to a length that holds every reply a program asks for.
struct ControlString {
    static constexpr std::size_t capacity = 64;

    std::array<char, capacity> text{};
    std::size_t size = 0;
    bool is_overlong = false;  // the text did not fit and is cut

    std::string_view view() const { return {text.data(), size}; }
};

// A control string that no string terminator ended: its introducer and what came after it.
struct UnfinishedString {
    std::uint8_t introducer = 0;
    ControlString text;
};

// Splits the bytes a terminal sends into tokens, one byte at a time. A byte completes at most one
// token. A control sequence ends at its final byte and a string at ST (ESC \), an OSC string at
// BEL too; a byte that has no place in a sequence (a control, DEL or a byte beyond ASCII) cuts it
// short and is read afresh, and so is an ESC within a string that is not ST.
class TerminalTokenizer {
  public:
    // Takes the next byte; the token it completes, if any.
    std::optional<Token> feed(std::uint8_t byte);

    // Whether the bytes so far are the start of a token that is not complete yet.
    bool is_waiting() const { return stage_ != Stage::ground; }

    // Tells that no byte followed in time: a pending ESC is a lone ESC, also one after a string's
    // text; an unfinished sequence is dropped, and so is an unfinished string, which
    // `take_unfinished_string` then gives.
    std::optional<Token> time_out();

    // The string that an ESC other than ST or a time-out ended unfinished since the last call.
    std::optional<UnfinishedString> take_unfinished_string();

    // The last control sequence or SS3 token's parameters, and the last string's text.
    const ControlSequence& control_sequence() const { return sequence_; }
    const ControlString& control_string() const { return string_; }

  private:
    enum class Stage : std::uint8_t {
        ground,
        escape,            // after ESC
        control_sequence,  // after ESC [ or ESC O
        control_string,    // within a string
        string_escape,     // after ESC within a string
    };

    std::optional<Token> feed_ground(std::uint8_t byte);
    std::optional<Token> feed_escape(std::uint8_t byte);
    std::optional<Token> feed_control_sequence(std::uint8_t byte);
    std::optional<Token> feed_control_string(std::uint8_t byte);
    std::optional<Token> feed_string_escape(std::uint8_t byte);
    void add_parameter_byte(std::uint8_t byte);
    void add_parameter_digit_or_separator(std::uint8_t byte);
    void add_string_byte(std::uint8_t byte);
    void keep_unfinished_string();
    // Drops the unfinished sequence or string and reads `byte` as if it came first.
    std::optional<Token> cut_short(std::uint8_t byte);
    // The token of `kind` that ends here, and the ground stage after it.
    Token end(TokenKind kind, std::uint8_t byte);

    Stage stage_ = Stage::ground;
    TokenKind pending_ = TokenKind::character;  // of the sequence or string being read
    std::uint8_t introducer_ = 0;
    bool is_cut_short_ = false;
    ControlSequence sequence_;
    ControlString string_;
    std::optional<UnfinishedString> unfinished_;
};

}  // namespace host
