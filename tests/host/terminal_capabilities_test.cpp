/*
 * Checks what a ReplyParser concludes from the bytes a terminal sends back to the capability
 * query. Each test is a table of reply texts with the capabilities expected from them, and
 * expect_parses feeds every text to new parsers in pieces of different sizes, since a read from a
 * terminal may end anywhere in a sequence. The reply to the primary device attributes, which ends
 * in `c`, is the one that marks the answer as complete; most tables therefore close their cases
 * with it and vary what stands before. The last test feeds the query itself, which must count as
 * no reply.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "host/terminal_picture/capabilities.hpp"

namespace host {

// Googletest finds this by the namespace of its argument, so it has to stay in `host` beside
// Capabilities; elsewhere a failure would print the struct's raw bytes. The decoding is cast to a
// number, as a scoped enum has no stream output of its own.
void PrintTo(const Capabilities& capabilities, std::ostream* out) {
    *out << "{kitty_graphics " << capabilities.kitty_graphics << ", sixel " << capabilities.sixel
         << ", synchronized_output " << capabilities.synchronized_output << ", answered "
         << capabilities.answered << ", kitty_keyboard " << capabilities.kitty_keyboard
         << ", direct_colour " << capabilities.direct_colour << ", kitty_frame_edits "
         << capabilities.kitty_frame_edits << ", draws_sextants " << capabilities.draws_sextants
         << ", decoding " << static_cast<int>(capabilities.decoding) << "}";
}

}  // namespace host

namespace {

using host::Capabilities;
using host::Decoding;
using host::ReplyParser;

// What is known before a reply has come, and what must remain after replies that tell nothing.
constexpr Capabilities nothing{};

struct Case {
    const char* name;
    // Owns its text, as some cases join theirs from pieces at run time.
    std::string replies;
    // Fields that a case does not name keep their defaults, so a case also states what must not be
    // concluded from its replies.
    Capabilities expected;
};

// A view of the same bytes and not a copy, so the text must outlive it. The parser takes unsigned
// bytes, in which 0xC3 is 195 on every platform, while a plain char may be negative.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Parses each case's replies split into two pieces at every position, and one byte at a time.
void expect_parses(std::span<const Case> cases) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::span<const std::uint8_t> replies = bytes_of(row.replies);
        // Runs up to and including the size, so the first and the last split feed an empty piece,
        // which must change nothing. A reply of 7 bytes is tried in 8 ways.
        for (std::size_t split = 0; split <= replies.size(); ++split) {
            SCOPED_TRACE(testing::Message() << "split after " << split << " bytes");
            // A new parser for each split, as one that is already complete would hide what this
            // split does.
            ReplyParser parser;
            parser.feed(replies.first(split));
            parser.feed(replies.subspan(split));
            EXPECT_EQ(parser.capabilities(), row.expected);
            // A parser is complete exactly when the device attributes have been answered, whatever
            // else it has learned by then.
            EXPECT_EQ(parser.is_complete(), row.expected.answered);
        }
        ReplyParser parser;
        // The finest split: the parser has to carry its state over at each byte, through sequences
        // cut more than once.
        for (std::size_t i = 0; i < replies.size(); ++i) {
            parser.feed(replies.subspan(i, 1));
        }
        EXPECT_EQ(parser.capabilities(), row.expected) << "one byte at a time";
    }
}

TEST(ReplyParser, ReadsRecordedRepliesOfRealTerminals) {
    // Sixel shows as attribute 4 in the device attributes: the VT340 lists it, plain xterm does
    // not. Both answer mode 2026 with state 0, not recognised, so synchronized output stays off,
    // while kitty answers with 2.
    const Case cases[] = {
        // XTerm(379) started as xterm -ti vt340, then as plain xterm: no kitty graphics reply and
        // no kitty keyboard flags.
        {"xterm as a VT340",
         "\x1B[?2026;0$y"
         "\x1B[?63;1;2;4;6;9;15;16;22;28c",
         {.sixel = true, .answered = true}},
        {"xterm", "\x1B[?2026;0$y\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c", {.answered = true}},
        // tmux 3.3a, attached or detached alike, answers the device attributes alone.
        {"tmux", "\x1B[?1;2c", {.answered = true}},
        // kitty's documented replies: success for our id, mode 2026 known and reset, no keyboard
        // flags in force, a VT220.
        {"kitty",
         "\x1B_Gi=31;OK\x1B\\"
         "\x1B[?2026;2$y"
         "\x1B[?0u"
         "\x1B[?62;c",
         {.kitty_graphics = true,
          .synchronized_output = true,
          .answered = true,
          .kitty_keyboard = true}},
        {"a terminal that never answers", "", nothing},
    };
    expect_parses(cases);
}

TEST(ReplyParser, ReadsTheRepliesOfRealTerminalsToTheWholeQuery) {
    // Direct colour is concluded in two ways: from the colour read back, as with xterm, or from
    // tmux's name. The success reply alone proves kitty graphics but not frame edits, which need
    // kitty's name as well: Konsole sends the same OK and gets only the first.
    const Case cases[] = {
        // XTerm(379): the 24-bit background read back with colons, its name; no kitty replies.
        {"xterm",
         "\x1B[?2026;0$y\x1BP1$r0;48:2::1:2:3m\x1B\\\x1BP>|XTerm(379)\x1B\\"
         "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c",
         {.answered = true, .direct_colour = true}},
        // tmux 3.3a reads nothing back but names itself.
        {"tmux", "\x1BP>|tmux 3.3a\x1B\\\x1B[?1;2c", {.answered = true, .direct_colour = true}},
        // Konsole 22.12 (Debian 12): kitty graphics, which it names in no reply as kitty, and
        // sixel; no mode 2026, no 24-bit colour read back.
        {"Konsole",
         "\x1B_Gi=31;OK\x1B\\\x1BP>|Konsole 22.12.3\x1B\\\x1B[?62;1;4c",
         {.kitty_graphics = true, .sixel = true, .answered = true}},
        // kitty names itself as kitty(version), and so edits frames and draws sextants.
        {"kitty",
         "\x1B_Gi=31;OK\x1B\\\x1B[?2026;2$y\x1B[?0u\x1BP>|kitty(0.26.5)\x1B\\\x1B[?62;c",
         {.kitty_graphics = true,
          .synchronized_output = true,
          .answered = true,
          .kitty_keyboard = true,
          .kitty_frame_edits = true,
          .draws_sextants = true}},
        // GNU screen 4.9, which drops 24-bit colours, answers the device attributes alone.
        {"GNU screen", "\x1B[?1;2c", {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, TellsTheTerminalsThatDrawSextantsThemselves) {
    // Two kinds of reply can tell: the name, which must begin with the terminal's and not merely
    // contain it, and the type, the first number of the secondary device attributes. So 65 counts
    // in `>65;7006;1` but not in `>1;65;0`.
    const Case cases[] = {
        {"foot by its name",
         "\x1BP>|foot(1.13.1)\x1B\\\x1B[>1;11301;0c\x1B[?62;4;22c",
         {.sixel = true, .answered = true, .draws_sextants = true}},
        {"VTE by its secondary device attributes",
         "\x1B[>65;7006;1c\x1B[?65;1;9c",
         {.answered = true, .draws_sextants = true}},
        {"xterm, which takes them from its font",
         "\x1BP>|XTerm(379)\x1B\\\x1B[>41;379;0c\x1B[?64;1;2c",
         {.answered = true}},
        {"Konsole",
         "\x1BP>|Konsole 22.12.3\x1B\\\x1B[>1;115;0c\x1B[?62;1;4c",
         {.sixel = true, .answered = true}},
        {"VTE's type as the version", "\x1B[>1;65;0c\x1B[?62c", {.answered = true}},
        {"a name that only contains foot", "\x1BP>|bigfoot(1)\x1B\\\x1B[?62c", {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, TellsWhatTheTerminalDecodesFromTheCursorAfterTheProbe) {
    // The column alone decides: 11 means that the probe took one cell and 12 that it took two,
    // while at 10 the cursor has not moved. The row may be any, as 1, 7 and 24 show. Shift+F3
    // sends a sequence of the same form, and its column 2 is what tells it from a report.
    const Case cases[] = {
        {"one cell: UTF-8", "\x1B[7;11R\x1B[?62c", {.answered = true, .decoding = Decoding::utf8}},
        {"on the first row", "\x1B[1;11R\x1B[?62c", {.answered = true, .decoding = Decoding::utf8}},
        {"two cells: single bytes",
         "\x1B[24;12R\x1B[?62c",
         {.answered = true, .decoding = Decoding::single_bytes}},
        {"the cursor not moved", "\x1B[7;10R\x1B[?62c", {.answered = true}},
        {"Shift+F3 typed meanwhile", "\x1B[1;2R\x1B[?62c", {.answered = true}},
        {"a report with a marker", "\x1B[?7;11R\x1B[?62c", {.answered = true}},
        {"a report of one number", "\x1B[11R\x1B[?62c", {.answered = true}},
        {"no report", "\x1B[?62c", {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, TakesTheColourReadBackOnlyWithTheColourOfTheQuery) {
    // The colour must be 1, 2, 3 as a background, in any of the three spellings. A bare search for
    // the text `48;2;1;2;3` would also accept 148, so whole numbers are compared. The 1 before
    // `$r` marks a valid request and the final `m` the setting asked for; a 0 or an `r` there
    // makes the reply worthless. tmux's name counts in the name reply alone, and a reply too long
    // to keep is dropped, even though its end would match.
    const Case cases[] = {
        {"semicolons",
         "\x1BP1$r48;2;1;2;3m\x1B\\\x1B[?1c",
         {.answered = true, .direct_colour = true}},
        {"colons without a colour space",
         "\x1BP1$r48:2:1:2:3m\x1B\\\x1B[?1c",
         {.answered = true, .direct_colour = true}},
        {"after other attributes",
         "\x1BP1$r0;1;48:2::1:2:3m\x1B\\\x1B[?1c",
         {.answered = true, .direct_colour = true}},
        {"turned into the nearest palette entry",
         "\x1BP1$r0;48;5;16m\x1B\\\x1B[?1c",
         {.answered = true}},
        {"another colour", "\x1BP1$r48;2;1;2;4m\x1B\\\x1B[?1c", {.answered = true}},
        {"a foreground", "\x1BP1$r38;2;1;2;3m\x1B\\\x1B[?1c", {.answered = true}},
        {"the colour in a longer number", "\x1BP1$r148;2;1;2;3m\x1B\\\x1B[?1c", {.answered = true}},
        {"an invalid request", "\x1BP0$r48;2;1;2;3m\x1B\\\x1B[?1c", {.answered = true}},
        {"another setting", "\x1BP1$r48;2;1;2;3r\x1B\\\x1B[?1c", {.answered = true}},
        {"an echo of the query", "\x1BP$qm\x1B\\\x1B[?1c", {.answered = true}},
        {"too long to keep",
         "\x1BP1$r" + std::string(100, '0') + ";48;2;1;2;3m\x1B\\\x1B[?1c",
         {.answered = true}},
        {"a name that only starts like tmux",
         "\x1BP>|tmuxlike 1\x1B\\\x1B[?1c",
         {.answered = true}},
        {"tmux's name in another reply", "\x1BP1$rtmux 3.3a\x1B\\\x1B[?1c", {.answered = true}},
        {"the read-back without the device attributes",
         "\x1BP1$r48;2;1;2;3m\x1B\\",
         {.direct_colour = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, ReadsAttributesAsNumbers) {
    // The first number is the device class, so a 4 there is no sixel, while an empty class still
    // leaves the 4 after it an attribute. Numbers are compared by value: 04 is 4, but 14 and 24
    // are not, and an overlong number must not wrap or be cut down to 4. The 200 empty attributes
    // must not push out a 4 seen before them. A wrong marker or a sub-parameter spoils the whole
    // reply, so not even `answered` is set.
    const Case cases[] = {
        {"attributes 14 and 24 are no sixel", "\x1B[?64;14;24;44c", {.answered = true}},
        {"the VT132's class 4 is no attribute", "\x1B[?4;6c", {.answered = true}},
        {"an attribute with a leading zero", "\x1B[?62;04c", {.sixel = true, .answered = true}},
        {"sixel as the last attribute", "\x1B[?65;1;22;4c", {.sixel = true, .answered = true}},
        {"an empty attribute list", "\x1B[?c", {.answered = true}},
        {"an empty device class", "\x1B[?;4c", {.sixel = true, .answered = true}},
        {"a marker after the parameters", "\x1B[62;?4c", nothing},
        {"more attributes than a terminal has",
         "\x1B[?62;4" + std::string(200, ';') + "c",
         {.sixel = true, .answered = true}},
        {"an attribute too long for any number", "\x1B[?62;4000000000000004c", {.answered = true}},
        {"the secondary device attributes are not the primary", "\x1B[>1;4;0c", nothing},
        {"device attributes without a marker", "\x1B[62;4c", nothing},
        {"device attributes with a sub-parameter", "\x1B[?62;4:1c", nothing},
    };
    expect_parses(cases);
}

TEST(ReplyParser, ReadsTheSynchronizedOutputModeReport) {
    // States 1 and 2, set and reset, are the ones a program can switch between, so they alone
    // count as support; a mode fixed in either state is of no use. The number must be 2026 as a
    // whole, and the `?` is needed, as without it the report is about another set of modes.
    const Case cases[] = {
        {"set", "\x1B[?2026;1$y\x1B[?1c", {.synchronized_output = true, .answered = true}},
        {"reset", "\x1B[?2026;2$y\x1B[?1c", {.synchronized_output = true, .answered = true}},
        {"not recognised", "\x1B[?2026;0$y\x1B[?1c", {.answered = true}},
        {"permanently set", "\x1B[?2026;3$y\x1B[?1c", {.answered = true}},
        {"permanently reset", "\x1B[?2026;4$y\x1B[?1c", {.answered = true}},
        {"another mode", "\x1B[?2027;2$y\x1B[?1c", {.answered = true}},
        {"a mode number that contains 2026", "\x1B[?20260;2$y\x1B[?1c", {.answered = true}},
        {"an ANSI mode report", "\x1B[2026;2$y\x1B[?1c", {.answered = true}},
        {"a report without the state", "\x1B[?2026$y\x1B[?1c", {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, ReadsTheKittyKeyboardFlagsReport) {
    // The report itself is the proof and the flags' value is not: 0, 31 and 01 all count. It must
    // have the `?` marker, exactly one number and nothing between that and the `u`, since key
    // events of the same protocol end in `u` too.
    const Case cases[] = {
        {"no flags", "\x1B[?0u\x1B[?1c", {.answered = true, .kitty_keyboard = true}},
        // A program that ended without popping its mode leaves its flags in force.
        {"flags left pushed", "\x1B[?31u\x1B[?1c", {.answered = true, .kitty_keyboard = true}},
        {"flags with a leading zero",
         "\x1B[?01u\x1B[?1c",
         {.answered = true, .kitty_keyboard = true}},
        {"the report without the device attributes", "\x1B[?1u", {.kitty_keyboard = true}},
        {"a report without flags", "\x1B[?u\x1B[?1c", {.answered = true}},
        {"a report with two numbers", "\x1B[?1;2u\x1B[?1c", {.answered = true}},
        {"a report without the marker", "\x1B[1u\x1B[?1c", {.answered = true}},
        {"the push marker", "\x1B[>1u\x1B[?1c", {.answered = true}},
        {"a report with an intermediate", "\x1B[?1$u\x1B[?1c", {.answered = true}},
        // kitty's own key events are no report: Ctrl+W, Esc.
        {"keys of the protocol", "\x1B[119;5u\x1B[27u\x1B[?1c", {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, TakesOnlyTheKittyGraphicsSuccessForItsOwnQuery) {
    // The id must be 31 as a whole and the message exactly OK, with other keys allowed beside the
    // id. In the case with long keys, the text from G to OK is 8 + 53 + 3 = 64 bytes and AY
    // follows, so a parser that kept 64 bytes and forgot the rest would take OKAY for OK. A
    // command cut short by another sequence is dropped, and that sequence is still read.
    const Case cases[] = {
        {"another id", "\x1B_Gi=310;OK\x1B\\\x1B[?1c", {.answered = true}},
        {"an id that is a prefix of ours", "\x1B_Gi=3;OK\x1B\\\x1B[?1c", {.answered = true}},
        {"an error", "\x1B_Gi=31;EINVAL:unknown action\x1B\\\x1B[?1c", {.answered = true}},
        {"a message that starts with OK", "\x1B_Gi=31;OKAY\x1B\\\x1B[?1c", {.answered = true}},
        {"no id", "\x1B_G;OK\x1B\\\x1B[?1c", {.answered = true}},
        {"another key beside the id",
         "\x1B_Gp=2,i=31;OK\x1B\\\x1B[?1c",
         {.kitty_graphics = true, .answered = true}},
        {"a message that starts with OK after long keys",
         "\x1B_Gi=31,q=" + std::string(53, '2') + ";OKAY\x1B\\\x1B[?1c",
         {.answered = true}},
        {"an error too long to keep",
         "\x1B_Gi=31;ENODATA:" + std::string(500, 'x') + "\x1B\\\x1B[?1c",
         {.answered = true}},
        {"an application command of something else",
         "\x1B_Xi=31;OK\x1B\\\x1B[?1c",
         {.answered = true}},
        {"cut short by another sequence", "\x1B_Gi=31;OK\x1B[?1c", {.answered = true}},
        {"success without the device attributes", "\x1B_Gi=31;OK\x1B\\", {.kitty_graphics = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, SkipsKeysTypedWhileTheRepliesCome) {
    // The replies of a whole kitty answer, to which the cases add keys before and between.
    const std::string kitty = "\x1B_Gi=31;OK\x1B\\\x1B[?2026;2$y\x1B[?0u\x1B[?62;c";
    constexpr Capabilities all_of_kitty{.kitty_graphics = true,
                                        .synchronized_output = true,
                                        .answered = true,
                                        .kitty_keyboard = true};
    // Keys send sequences of their own: Up is Esc [ A, and Alt+[ is the very start of a reply. An
    // Esc therefore has to begin anew wherever it comes, or the reply after such a key would be
    // lost. In the last case the device attributes have ended the answer, so the success after
    // them changes nothing.
    const Case cases[] = {
        {"letters, Up and a character beyond ASCII before the replies", "w\x1B[A\xC3\xA9" + kitty,
         all_of_kitty},
        {"Esc, Alt+[ and Alt+Shift+- just before a reply", "\x1B\x1B[\x1B_" + kitty, all_of_kitty},
        {"keys between the replies",
         "\x1B_Gi=31;OK\x1B\\ws\x1B[1;5C\x1B[?2026;2$yd\r\x1B[27u\x1B[?0u\x1B[119;3u\x1B[?62;c",
         all_of_kitty},
        {"a reply after the device attributes is not read",
         "\x1B[?62;c\x1B_Gi=31;OK\x1B\\",
         {.answered = true}},
    };
    expect_parses(cases);
}

TEST(ReplyParser, TakesAnEchoOfTheQueryForNoReply) {
    ReplyParser parser;
    // A terminal that still echoes its input sends the query back as it was written, and its
    // sequences look much like replies.
    parser.feed(bytes_of(host::capability_query));
    EXPECT_EQ(parser.capabilities(), nothing);
    // Were the echo taken for the device attributes, the parser would be complete before the real
    // replies came.
    EXPECT_FALSE(parser.is_complete());
}

}  // namespace
