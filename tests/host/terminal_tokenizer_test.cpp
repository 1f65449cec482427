/*
 * Runs byte strings through a TerminalTokenizer and checks both the tokens it returns and the
 * details it holds beside them. Each test goes through tokenize(), which feeds one byte at a time
 * and then stands in for the time-out that settles an input left open. A token carries little more
 * than its kind and one byte, so parameters, string text and unfinished strings are read from the
 * same tokenizer afterwards. Rows therefore start with a fresh tokenizer, which has to stay alive
 * until those reads are done.
 */
#include "host/terminal_input/terminal_tokenizer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using host::ControlSequence;
using host::TerminalTokenizer;
using host::Token;
using host::TokenKind;
using Tokens = std::vector<Token>;

// Feeds `bytes`, then times out if the tokenizer waits, and collects the tokens.
Tokens tokenize(TerminalTokenizer& tokenizer, std::string_view bytes) {
    Tokens tokens;
    for (const char c : bytes) {
        // The cast matters where char is signed: it turns '\xC3' into 0xC3 rather than a negative
        // value. A byte completes at most one token, and many complete none.
        if (const std::optional<Token> token = tokenizer.feed(static_cast<std::uint8_t>(c))) {
            tokens.push_back(*token);
        }
    }
    // ESC alone yields its token only here, while an unfinished "\x1B[1;" is dropped and yields
    // none, so time_out() may return nothing.
    if (tokenizer.is_waiting()) {
        if (const std::optional<Token> token = tokenizer.time_out()) {
            tokens.push_back(*token);
        }
    }
    return tokens;
}

constexpr Token character(char c) {
    return {TokenKind::character, static_cast<std::uint8_t>(c)};
}
// Marks a copy of the token. What was cut short gives no token itself, so the mark sits on the
// next one: "\x1B[1\x01x" gives a marked 0x01 and then a plain x.
constexpr Token after_cut(Token token) {
    token.follows_cut_short = true;
    return token;
}
// Expected both for an ESC that the time-out settles and for one followed by another ESC, so
// "\x1B\x1B" gives two of these.
constexpr Token lone_escape{TokenKind::escape};
constexpr Token escape_sequence(char c) {
    return {TokenKind::escape_sequence, static_cast<std::uint8_t>(c)};
}
// Holds the final byte alone: "\x1B[1;2A" and "\x1B[A" expect the same token, and the parameters
// are checked through describe() instead.
constexpr Token control_sequence(char final_byte) {
    return {TokenKind::control_sequence, static_cast<std::uint8_t>(final_byte)};
}
// The byte is the one after ESC that opened the string, such as '_' for APC, whichever terminator
// ended it.
constexpr Token control_string(char introducer) {
    return {TokenKind::control_string, static_cast<std::uint8_t>(introducer)};
}

// The view takes its length from a plain literal, so a NUL byte inside one would end the row's
// input early.
struct TokenCase {
    const char* name;
    std::string_view bytes;
    Tokens tokens;
};

TEST(TerminalTokenizer, SplitsBytesIntoTokens) {
    // Some literals are split because a hex escape takes every hex digit after it: "\x9B" "A" is
    // two bytes, but "\x9BA" would be one escape too large for a char. In "\x1B]a\x1B\x1B[A" the
    // ESC after a could begin ST, but a second ESC follows, so the first becomes a marked lone
    // escape and the second opens the sequence ending in A. BEL ends an OSC but is ordinary text
    // within a DCS.
    const TokenCase cases[] = {
        {"text", "ab", {character('a'), character('b')}},
        {"controls and DEL", "\r\x01\x7F", {character('\r'), character('\x01'), character('\x7F')}},
        {"bytes beyond ASCII", "\xC3\xA9", {character('\xC3'), character('\xA9')}},
        {"8-bit C1 bytes as characters",
         "\x9B"
         "A",
         {character('\x9B'), character('A')}},
        {"a lone ESC at the time-out", "\x1B", {lone_escape}},
        {"ESC ESC", "\x1B\x1B", {lone_escape, lone_escape}},
        {"an escape sequence", "\x1Bx", {escape_sequence('x')}},
        {"ESC and a byte beyond ASCII", "\x1B\xC3", {escape_sequence('\xC3')}},
        {"ESC ESC and a sequence", "\x1B\x1B[A", {lone_escape, control_sequence('A')}},
        {"a control sequence", "\x1B[1;2A", {control_sequence('A')}},
        {"SS3", "\x1BOP", {{TokenKind::single_shift_3, 'P'}}},
        {"SS3 with parameters", "\x1BO2P", {{TokenKind::single_shift_3, 'P'}}},
        {"a sequence then text", "\x1B[Ax", {control_sequence('A'), character('x')}},
        {"ESC [ [ as a sequence with the final [",
         "\x1B[[A",
         {control_sequence('['), character('A')}},
        {"a sequence cut short by a control",
         "\x1B[1\x01x",
         {after_cut(character('\x01')), character('x')}},
        {"a sequence cut short by ESC", "\x1B[1\x1B[B", {after_cut(control_sequence('B'))}},
        {"a sequence cut short by a byte beyond ASCII",
         "\x1B[\xC3",
         {after_cut(character('\xC3'))}},
        {"an unfinished sequence at the time-out", "\x1B[1;", {}},
        {"APC ended by ST", "\x1B_Gi=31;OK\x1B\\", {control_string('_')}},
        {"DCS ended by ST", "\x1BP>|kitty\x1B\\", {control_string('P')}},
        {"SOS and PM", "\x1BXa\x1B\\\x1B^b\x1B\\", {control_string('X'), control_string('^')}},
        {"OSC ended by BEL", "\x1B]0;title\x07x", {control_string(']'), character('x')}},
        {"OSC ended by ST", "\x1B]0;title\x1B\\", {control_string(']')}},
        {"BEL within DCS",
         "\x1BPa\x07"
         "b\x1B\\",
         {control_string('P')}},
        {"a string cut short by an escape sequence",
         "\x1B_ab\x1Bx",
         {after_cut(escape_sequence('x'))}},
        {"a string cut short by a sequence", "\x1BPab\x1B[A", {after_cut(control_sequence('A'))}},
        {"a string cut short by ESC ESC",
         "\x1B]a\x1B\x1B[A",
         {after_cut(lone_escape), control_sequence('A')}},
        {"a string at its last ESC at the time-out", "\x1B]a\x1B", {after_cut(lone_escape)}},
        {"an unfinished string at the time-out", "\x1B_abc", {}},
    };
    for (const TokenCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalTokenizer tokenizer;
        EXPECT_EQ(tokenize(tokenizer, row.bytes), row.tokens);
        EXPECT_FALSE(tokenizer.is_waiting());
        // Uses the same tokenizer again: whatever the row left behind, even a string dropped at
        // the time-out, the next byte must come out as an unmarked character.
        EXPECT_EQ(tokenize(tokenizer, "a"), Tokens{character('a')});
    }
}

// Strings that no terminator ends are kept for the key decoder, which makes them keys again.
TEST(TerminalTokenizer, GivesTheStringsThatNoTerminatorEnded) {
    struct Row {
        const char* name;
        std::string_view bytes;
        // It is nullopt where no string was left open, either because a terminator ended it or
        // because none began.
        std::optional<std::string_view> unfinished;  // the introducer and the text
    };
    // In the row with two strings, the second one is completed by ST, yet the first one's "]a"
    // must still be there to take.
    const Row rows[] = {
        {"cut short by an escape sequence", "\x1BP4ddd\x1Bx", "P4ddd"},
        {"cut short by another string", "\x1B]a\x1B_Gi=31;OK\x1B\\", "]a"},
        {"at the time-out", "\x1BPabc", "Pabc"},
        {"at its last ESC at the time-out", "\x1BPa\x1B", "Pa"},
        {"just opened at the time-out", "\x1B]", "]"},
        {"ended by ST", "\x1BP>|kitty\x1B\\", std::nullopt},
        {"an OSC ended by BEL", "\x1B]0;title\x07", std::nullopt},
        {"no string", "\x1B[A", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalTokenizer tokenizer;
        tokenize(tokenizer, row.bytes);
        const std::optional<host::UnfinishedString> unfinished = tokenizer.take_unfinished_string();
        // Stops the row on a mismatch, since the comparison below dereferences row.unfinished.
        ASSERT_EQ(unfinished.has_value(), row.unfinished.has_value());
        if (unfinished) {
            EXPECT_EQ(
                static_cast<char>(unfinished->introducer) + std::string(unfinished->text.view()),
                *row.unfinished);
        }
        // Taking the string also clears it, so a second call finds nothing.
        EXPECT_FALSE(tokenizer.take_unfinished_string().has_value()) << "taken twice";
    }
}

// A control sequence's parameters as text: the marker, each parameter's fields joined by colons
// and the parameters by semicolons, the intermediates, and ! if malformed.
std::string describe(const ControlSequence& sequence) {
    std::string text;
    if (sequence.private_marker != 0) {
        text += static_cast<char>(sequence.private_marker);
    }
    // Indexes parameters directly for the whole count, so it suits only sequences with no more
    // than max_parameters parameters.
    for (std::size_t i = 0; i < sequence.parameter_count; ++i) {
        text += i > 0 ? ";" : "";
        for (std::size_t field = 0; field < sequence.field_count(i); ++field) {
            text += field > 0 ? ":" : "";
            // field_count() also counts fields that were not stored. The check keeps the index
            // within the array and prints _ for the rest: "1:2:3:4" becomes "1:2:3:_".
            text += field < ControlSequence::max_fields
                        ? std::to_string(sequence.parameters[i].fields[field])
                        : "_";
        }
    }
    // Only one intermediate byte is stored, next to a count, so "$$" is rebuilt by repeating it
    // twice.
    text += std::string(sequence.intermediate_count, static_cast<char>(sequence.intermediate));
    text += sequence.has_sub_parameters ? " sub" : "";
    text += sequence.is_malformed ? " !" : "";
    return text;
}

struct SequenceCase {
    const char* name;
    std::string_view bytes;
    std::string parameters;
};

TEST(TerminalTokenizer, ReadsTheParametersOfControlSequences) {
    // An empty parameter or field reads as 0 and still counts, so "5;" gives "5;0" and "2::1"
    // gives "2:0:1". A number too large for 32 bits stays at 4294967295 instead of wrapping.
    // Malformed sequences still run to their final byte and give one token, keeping what was read
    // before the fault: "$1" gives "$ !" without the 1.
    const SequenceCase cases[] = {
        {"none", "\x1B[A", ""},
        {"one", "\x1B[15~", "15"},
        {"two", "\x1B[1;5A", "1;5"},
        {"empty ones", "\x1B[;5A", "0;5"},
        {"a trailing empty one", "\x1B[5;A", "5;0"},
        {"a private marker", "\x1B[?2026;2$y", "?2026;2$"},
        {"fields", "\x1B[119:87;6:1u", "119:87;6:1 sub"},
        {"an empty field", "\x1B[2::1m", "2:0:1 sub"},
        {"fields beyond those kept", "\x1B[1:2:3:4u", "1:2:3:_ sub"},
        {"a number that saturates", "\x1B[99999999999A", "4294967295"},
        {"a marker after the start", "\x1B[1?A", "1 !"},
        {"two markers", "\x1B[??A", "? !"},
        {"a parameter after an intermediate", "\x1B[$1y", "$ !"},
        {"two intermediates", "\x1B[1$$y", "1$$"},
        {"SS3", "\x1BO1;2P", "1;2"},
    };
    for (const SequenceCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalTokenizer tokenizer;
        const Tokens tokens = tokenize(tokenizer, row.bytes);
        ASSERT_EQ(tokens.size(), 1U);
        // Relies on each row ending with the final byte of its single sequence.
        EXPECT_EQ(tokens.front().byte, static_cast<std::uint8_t>(row.bytes.back()));
        EXPECT_EQ(describe(tokenizer.control_sequence()), row.parameters);
    }
}

TEST(TerminalTokenizer, CountsParametersBeyondThoseKept) {
    std::string bytes = "\x1B[?";
    for (std::size_t i = 0; i < ControlSequence::max_parameters + 2; ++i) {
        bytes += "7;";
    }
    bytes += "c";
    TerminalTokenizer tokenizer;
    tokenize(tokenizer, bytes);
    const ControlSequence& sequence = tokenizer.control_sequence();
    // The loop writes max_parameters + 2 sevens, each with a semicolon, and the last semicolon
    // opens one more, empty parameter. With a limit of 4 that would be 6 sevens and a count of 7.
    EXPECT_EQ(sequence.parameter_count, ControlSequence::max_parameters + 3);
    EXPECT_EQ(sequence.value(ControlSequence::max_parameters - 1), 7U);
    // The input has a 7 at this position too, but it lies past the last one kept, so value() gives
    // 0.
    EXPECT_EQ(sequence.value(ControlSequence::max_parameters), 0U);
}

// bytes owns its text because some rows are joined at run time, and a view of such a temporary
// would dangle. text may be a view, as it points at literals or at full, which outlives the rows.
struct StringCase {
    const char* name;
    std::string bytes;
    std::string_view text;
    bool is_overlong;
};

TEST(TerminalTokenizer, KeepsTheTextOfStrings) {
    // Exactly fills the buffer. At this length the string is not yet overlong; one more byte, the
    // y, is left out of the text and sets is_overlong.
    const std::string full(host::ControlString::capacity, 'x');
    const StringCase cases[] = {
        {"APC", "\x1B_Gi=31;OK\x1B\\", "Gi=31;OK", false},
        {"an empty DCS", "\x1BP\x1B\\", "", false},
        {"OSC with controls", "\x1B]a\rb\x07", "a\rb", false},
        {"a full string", "\x1BP" + full + "\x1B\\", full, false},
        {"an overlong string", "\x1BP" + full + "y\x1B\\", full, true},
    };
    for (const StringCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalTokenizer tokenizer;
        ASSERT_EQ(tokenize(tokenizer, row.bytes).size(), 1U);
        EXPECT_EQ(tokenizer.control_string().view(), row.text);
        EXPECT_EQ(tokenizer.control_string().is_overlong, row.is_overlong);
    }
}

}  // namespace
