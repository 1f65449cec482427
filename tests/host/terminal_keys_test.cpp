/*
 * Feeds terminal input to a key decoder one byte at a time and compares the 16-bit keystroke words
 * that come out with the expected ones. Tables of cases go to expect_decodes, which runs a case
 * through a fresh decoder for each split of its bytes, ends the burst with a time-out if the
 * decoder is waiting, and then types one more letter to prove it idle. One byte can release
 * several keystrokes, so the helpers drain those held back before the next byte goes in. Other
 * tests sweep ranges of codes and bytes, or compare the words that two encodings of the same key
 * give.
 */
#include "host/terminal_input/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using Words = std::vector<std::uint16_t>;

// An empty `keystrokes` means that the bytes must be dropped without typing anything. `bytes` is a
// view of a literal; one made from a plain literal stops at the first NUL, which is why Ctrl+2,
// the byte 0, is written with the sv suffix.
struct Case {
    const char* name;
    std::string_view bytes;
    Words keystrokes;
};

// Collects the word of the keystroke returned and of those held back with it.
void collect(host::TerminalKeyDecoder& decoder, std::optional<pc::Keystroke> keystroke,
             Words& words) {
    // An empty return ends the loop before take_held is called, so a decoder with several
    // keystrokes to give has to return the first of them and hold back the rest, in the order
    // typed.
    for (; keystroke; keystroke = decoder.take_held()) {
        words.push_back(keystroke->word);
    }
}

// Feeds `bytes` and collects the keystroke words they give.
Words feed(host::TerminalKeyDecoder& decoder, std::string_view bytes) {
    Words words;
    for (const char c : bytes) {
        // Plain char may be signed; the cast makes a byte such as 0xC3 arrive as 195 and not as
        // -61.
        collect(decoder, decoder.feed(static_cast<std::uint8_t>(c)), words);
    }
    return words;
}

// Ends a burst of input as the caller does: waits only while the decoder says so.
void time_out_if_waiting(host::TerminalKeyDecoder& decoder, Words& words) {
    // The time-out depends on is_waiting, so that a decoder which keeps an unfinished key without
    // reporting it fails its case. A lone Esc shows the path: feeding it gives nothing, the
    // decoder says it is waiting, and time_out then gives 0x011B.
    if (!decoder.is_waiting()) {
        return;
    }
    collect(decoder, decoder.time_out(), words);
}

// Decodes each case's bytes whole and split into two chunks at every position, then checks that
// the decoder is left ready for the next key.
void expect_decodes(std::span<const Case> cases) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Split 0 feeds the whole string as the second chunk. A split at the full length would
        // only repeat that, so the loop stops one short of it.
        for (std::size_t split = 0; split < row.bytes.size(); ++split) {
            SCOPED_TRACE(testing::Message() << "split after " << split << " bytes");
            host::TerminalKeyDecoder decoder;
            Words words = feed(decoder, row.bytes.substr(0, split));
            const Words rest = feed(decoder, row.bytes.substr(split));
            words.insert(words.end(), rest.begin(), rest.end());
            // The time-out comes after both chunks and never between them: a sequence cut in two
            // by a read is still one sequence.
            time_out_if_waiting(decoder, words);
            EXPECT_EQ(words, row.keystrokes);
            EXPECT_FALSE(decoder.is_waiting());
            // The letter gives 0x1E61 only if nothing is left over. After a forgotten Esc it would
            // count as an Alt key, and inside an unfinished sequence it would be swallowed as its
            // final byte.
            EXPECT_EQ(feed(decoder, "a"), Words{0x1E61});
        }
    }
}

// A word holds the key's scan code in its high byte and the character in its low byte. The letter
// w is 0x1177: scan code 0x11, character 0x77. Shift and Ctrl keep the scan code and change the
// character, giving 0x1157 and 0x1117. Where two keys share a byte one of them has to win: 0x09 is
// Tab and not Ctrl+I, and 0x0D is Enter and not Ctrl+M.
TEST(TerminalKeyDecoder, DecodesAsciiWithTheScanCodeOfItsKey) {
    const Case cases[] = {
        {"letter", "w", {0x1177}},
        {"shifted letter", "W", {0x1157}},
        {"shifted digit", "!", {0x0221}},
        {"space", " ", {0x3920}},
        {"digit zero", "0", {0x0B30}},
        {"punctuation", "/?`~", {0x352F, 0x353F, 0x2960, 0x297E}},
        {"Ctrl+C", "\x03", {0x2E03}},
        {"Ctrl+W", "\x17", {0x1117}},
        {"Tab", "\t", {0x0F09}},
        {"Enter", "\r", {0x1C0D}},
        {"Ctrl+Enter", "\n", {0x1C0A}},
        {"Backspace as DEL", "\x7F", {0x0E08}},
        {"Backspace as BS", "\b", {0x0E08}},
        {"Ctrl+2", "\0"sv, {0x0300}},
        {"Ctrl+\\ Ctrl+] Ctrl+6 Ctrl+-", "\x1C\x1D\x1E\x1F", {0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
        {"lone Esc after the time-out", "\x1B", {0x011B}},
    };
    expect_decodes(cases);
}

// A character beyond ASCII has no key of its own here, so its scan code is 0 and the low byte is
// its place in the code page: U+2591 gives 0x00B0. Overlong forms must not pass for the character
// they spell; 0xC0 0x8D would otherwise type 0x0D, an Enter. A truncated character is dropped, but
// the byte that cuts it short still counts, so 0xC3 followed by w types the w.
TEST(TerminalKeyDecoder, DecodesUtf8IntoTheCodePage) {
    const Case cases[] = {
        {"e acute", "\xC3\xA9", {0x0082}},
        {"three-byte character", "\xE2\x96\x91", {0x00B0}},
        {"character outside the code page", "\xE2\x82\xAC", {}},
        {"four-byte character outside the code page", "\xF0\x9F\x98\x80", {}},
        {"stray continuation byte", "\xA9", {}},
        {"byte that is never UTF-8", "\xFF", {}},
        {"overlong form of e acute", "\xE0\x83\xA9", {}},
        {"overlong form of a control character", "\xC0\x8D", {}},
        {"truncated character then a letter", "\xC3w", {0x1177}},
        {"truncated character at the time-out", "\xE2\x96", {}},
    };
    expect_decodes(cases);
}

// An Alt keystroke has 0 for its character, so Shift and Ctrl beside it make no difference to a
// letter. Two Escs stay undecided until more arrives: the time-out makes them Alt+Esc, a cursor
// sequence takes the first as its Alt, and a plain letter discards both. Some literals are written
// in two pieces because a hex escape takes in each hex digit that follows, so that Esc and 1 in
// one piece would be a single escape.
TEST(TerminalKeyDecoder, DecodesEscAsTheAltPrefix) {
    const Case cases[] = {
        {"Alt+w", "\x1Bw", {0x1100}},
        {"Alt with Shift", "\x1BW", {0x1100}},
        {"Alt+1",
         "\x1B"
         "1",
         {0x7800}},
        {"Alt+-", "\x1B-", {0x8200}},
        {"Alt+=", "\x1B=", {0x8300}},
        {"Alt+Enter", "\x1B\r", {0x1C00}},
        {"Alt+Backspace", "\x1B\x7F", {0x0E00}},
        {"Alt+Tab", "\x1B\t", {0xA500}},
        {"Alt+Ctrl+letter takes Alt", "\x1B\x17", {0x1100}},
        {"Alt+Esc", "\x1B\x1B", {0x0100}},
        {"Alt before a cursor key sequence", "\x1B\x1B[A", {0x9800}},
        {"Alt with a character beyond ASCII", "\x1B\xC3\xA9", {}},
        {"Esc Esc before a letter drops the pair", "\x1B\x1Bw", {0x1177}},
        {"two Alt keys",
         "\x1Bw\x1B"
         "1",
         {0x1100, 0x7800}},
    };
    expect_decodes(cases);
}

// The number after the semicolon is one more than the sum of the modifier bits, Shift 1, Alt 2 and
// Ctrl 4: 5 is Ctrl, and 7 is 1 + 2 + 4, Alt with Ctrl, where Alt wins. The low byte is 0xE0 for
// these keys, but 0 with Alt and for Shift+Tab. Rows with two sequences check that a final byte
// completes a key without a time-out.
TEST(TerminalKeyDecoder, DecodesCursorBlockSequences) {
    const Case cases[] = {
        {"Up", "\x1B[A", {0x48E0}},
        {"Up in application mode", "\x1BOA", {0x48E0}},
        {"Shift+Right", "\x1B[1;2C", {0x4DE0}},
        {"Alt+Left", "\x1B[1;3D", {0x9B00}},
        {"Ctrl+Up", "\x1B[1;5A", {0x8DE0}},
        {"Ctrl+Down", "\x1B[1;5B", {0x91E0}},
        {"Alt takes precedence over Ctrl", "\x1B[1;7A", {0x9800}},
        {"Home", "\x1B[H", {0x47E0}},
        {"End in application mode", "\x1BOF", {0x4FE0}},
        {"Home as 1~ and 7~", "\x1B[1~\x1B[7~", {0x47E0, 0x47E0}},
        {"End as 4~ and 8~", "\x1B[4~\x1B[8~", {0x4FE0, 0x4FE0}},
        {"Ctrl+End", "\x1B[1;5F", {0x75E0}},
        {"Insert", "\x1B[2~", {0x52E0}},
        {"Ctrl+Delete", "\x1B[3;5~", {0x93E0}},
        {"Page Up", "\x1B[5~", {0x49E0}},
        {"Alt+Page Down", "\x1B[6;3~", {0xA100}},
        {"Shift+Tab", "\x1B[Z", {0x0F00}},
    };
    expect_decodes(cases);
}

// Function keys type no character, so the modifier shows in the scan code alone: F1 is 0x3B00 and
// Shift+F1 0x5400. The numbers before a tilde have gaps, 15 for F5 but 17 for F6, and 21 for F10
// but 23 for F11, so one fixed offset cannot map them. In the Linux console's form the second
// bracket must not end the sequence, though it lies in the range of final bytes.
TEST(TerminalKeyDecoder, DecodesFunctionKeySequences) {
    const Case cases[] = {
        {"F1 in application mode", "\x1BOP", {0x3B00}},
        {"Shift+F1", "\x1B[1;2P", {0x5400}},
        {"F1 and F4 as numbers", "\x1B[11~\x1B[14~", {0x3B00, 0x3E00}},
        {"Shift+F5", "\x1B[15;2~", {0x5800}},
        {"F6", "\x1B[17~", {0x4000}},
        {"Ctrl+F10", "\x1B[21;5~", {0x6700}},
        {"Alt+F3", "\x1B[1;3R", {0x6A00}},
        {"F11", "\x1B[23~", {0x8500}},
        {"Ctrl+F11", "\x1B[23;5~", {0x8900}},
        {"Shift+F12", "\x1B[24;2~", {0x8800}},
        {"Alt+F12", "\x1B[24;3~", {0x8C00}},
        {"Linux console F1 and F5", "\x1B[[A\x1B[[E", {0x3B00, 0x3F00}},
    };
    expect_decodes(cases);
}

// Keys as kitty sends them in its keyboard mode "disambiguate escape codes".
TEST(TerminalKeyDecoder, DecodesKittyKeySequences) {
    // The first number is the key's character code, 119 for w, and the second is one more than the
    // modifier bits, to which Caps Lock adds 64 and Num Lock 128. So 69 is 1 + 4 + 64 and gives
    // the same word as 5, plain Ctrl. A missing or empty modifier means none, and alternate keys
    // after a colon change nothing. For keypad digits Num Lock does matter: 129 makes code 57400 a
    // 1, while 130, which adds Shift, turns a digit key back into its cursor key.
    const Case cases[] = {
        {"Esc", "\x1B[27u", {0x011B}},
        {"Alt+Esc", "\x1B[27;3u", {0x0100}},
        {"Alt+w", "\x1B[119;3u", {0x1100}},
        {"Ctrl+w", "\x1B[119;5u", {0x1117}},
        {"Ctrl+Alt+w takes Alt", "\x1B[119;7u", {0x1100}},
        {"Ctrl+Shift+w takes Ctrl", "\x1B[119;6u", {0x1117}},
        {"Alt+Shift+w", "\x1B[119;4u", {0x1100}},
        {"Alt+1", "\x1B[49;3u", {0x7800}},
        {"Ctrl+2", "\x1B[50;5u", {0x0300}},
        {"Ctrl+Space", "\x1B[32;5u", {0x3920}},
        // Keys whose Ctrl bytes a legacy terminal shares with Tab, Enter, Backspace and Esc.
        {"Ctrl+i", "\x1B[105;5u", {0x1709}},
        {"Ctrl+m", "\x1B[109;5u", {0x320D}},
        {"Ctrl+h", "\x1B[104;5u", {0x2308}},
        {"Ctrl+[", "\x1B[91;5u", {0x1A1B}},
        {"Ctrl with a key the PC gives nothing", "\x1B[47;5u", {}},
        {"Enter, Tab and Backspace with Ctrl",
         "\x1B[13;5u\x1B[9;5u\x1B[127;5u",
         {0x1C0A, 0x9400, 0x0E7F}},
        {"Shift+Tab", "\x1B[9;2u", {0x0F00}},
        {"a letter without Ctrl or Alt", "\x1B[119u", {0x1177}},
        {"a letter with Shift", "\x1B[119;2u", {0x1157}},
        {"a digit with Shift", "\x1B[49;2u", {0x0221}},
        {"a shifted character", "\x1B[33u", {0x0221}},
        {"an empty modifier", "\x1B[119;u", {0x1177}},
        // Kitty reports the lock keys' state beside the modifiers of keys that type no text.
        {"Ctrl+w with Caps Lock", "\x1B[119;69u", {0x1117}},
        {"Esc with Num Lock", "\x1B[27;129u", {0x011B}},
        {"Ctrl+Up with Caps Lock and Num Lock", "\x1B[1;197A", {0x8DE0}},
        {"Shift+F1", "\x1B[1;2P", {0x5400}},
        {"F3 as kitty sends it", "\x1B[13~", {0x3D00}},
        {"Alt+F12", "\x1B[24;3~", {0x8C00}},
        {"Ctrl+w with the shifted and base layout keys", "\x1B[119:87:119;5u", {0x1117}},
        {"Ctrl+w with an empty shifted key", "\x1B[119::119;5u", {0x1117}},
        {"a key after Esc Esc", "\x1B\x1B[119u", {0x1100}},
        // Keypad keys come as codes of kitty's own; Num Lock makes the digit keys digits.
        {"keypad 1 with Num Lock", "\x1B[57400;129u", {0x4F31}},
        {"keypad 1 without Num Lock", "\x1B[57400u", {0x4F00}},
        {"keypad 7 with Num Lock and Shift", "\x1B[57406;130u", {0x4700}},
        {"keypad Enter", "\x1B[57414u", {0xE00D}},
        {"keypad plus with Num Lock", "\x1B[57413;129u", {0x4E2B}},
    };
    expect_decodes(cases);
}

// The event type follows the modifier after a colon: 1 is a press, 2 a repeat and 3 a release, and
// without one the key counts as pressed. A release that got through would type its key a second
// time. The rule holds for the letter and tilde finals as well as for u.
TEST(TerminalKeyDecoder, TakesKittyRepeatsAsPressesAndDropsReleases) {
    const Case cases[] = {
        {"press", "\x1B[119;5:1u", {0x1117}},
        {"repeat", "\x1B[119;5:2u", {0x1117}},
        {"release", "\x1B[119;5:3u", {}},
        {"unknown event type", "\x1B[119;5:4u", {}},
        {"press, repeat and release of Esc", "\x1B[27u\x1B[27;1:2u\x1B[27;1:3u", {0x011B, 0x011B}},
        {"release of an unmodified key", "\x1B[119;:3u", {}},
        {"repeat of Ctrl+Up", "\x1B[1;5:2A", {0x8DE0}},
        {"release of Up", "\x1B[1;1:3A", {}},
        {"release of Page Up", "\x1B[5;1:3~", {}},
    };
    expect_decodes(cases);
}

// Numbers must be checked at full width before they are used. 65655 is 65536 + 119 and 4294967415
// is 2 to the 32nd + 119, so a code cut to 16 or 32 bits would read as w; the modifier 257 cut to
// 8 bits would read as 1, no modifier. Super, Hyper and Meta, the bits 8, 16 and 32, drop the key
// instead of typing it bare.
TEST(TerminalKeyDecoder, DropsKittyKeysThePcLacks) {
    const Case cases[] = {
        {"F13", "\x1B[57376u", {}},
        {"media play", "\x1B[57428u", {}},
        {"Caps Lock", "\x1B[57358u", {}},
        {"left Shift", "\x1B[57441;2u", {}},
        {"a letter beyond ASCII", "\x1B[233;5u", {}},
        {"a code that is Ctrl+w's beyond 16 bits", "\x1B[65655;5u", {}},
        {"the last code point", "\x1B[1114111u", {}},
        {"a code that is Ctrl+w's beyond 32 bits", "\x1B[4294967415;5u", {}},
        {"a control byte's code", "\x1B[1;5u", {}},
        {"no key code", "\x1B[;5u", {}},
        {"nothing", "\x1B[u", {}},
        {"Super+w", "\x1B[119;9u", {}},
        {"Hyper+w", "\x1B[119;17u", {}},
        {"Meta+w", "\x1B[119;33u", {}},
        {"a modifier beyond kitty's", "\x1B[119;257u", {}},
        {"the text of the key", "\x1B[119;2;87u", {}},
        {"too many alternate keys", "\x1B[119:87:119:1;5u", {}},
        {"a field after the event type", "\x1B[119;5:1:1u", {}},
        {"alternate keys of a legacy sequence", "\x1B[5:1~", {}},
        {"kitty's push of a mode", "\x1B[>1u", {}},
        {"kitty's pop of a mode", "\x1B[<u", {}},
    };
    expect_decodes(cases);
}

// Kitty names a typing key by the character it types, and Alt with it by the same code.
TEST(TerminalKeyDecoder, GivesKittyTypingKeysTheKeystrokesOfTheirLegacyBytes) {
    // The last step takes c from 0x7E to 0x7F, which still fits a signed char, so the loop ends
    // without overflow.
    for (char c = ' '; c <= '~'; ++c) {
        SCOPED_TRACE(testing::Message() << "code of " << c);
        const std::string code = std::to_string(static_cast<int>(c));
        host::TerminalKeyDecoder kitty;
        host::TerminalKeyDecoder legacy;
        EXPECT_EQ(feed(kitty, "\x1B[" + code + "u"), feed(legacy, std::string(1, c)));
        // The Alt forms of the keys whose legacy bytes open a sequence or a string are lost there.
        if (std::string_view{"[O]PX^_"}.find(c) == std::string_view::npos) {
            // Modifier 3 is Alt. Neither side gets a time-out, so Esc and a character have to make
            // their Alt key as soon as the character arrives.
            EXPECT_EQ(feed(kitty, "\x1B[" + code + ";3u"),
                      feed(legacy, "\x1B" + std::string(1, c)));
        }
    }
}

// Every code beyond ASCII but the keypad's, up to those that a key code cut to 16 bits would read
// as ASCII.
TEST(TerminalKeyDecoder, NeverTypesAKeyForAKittyCodeBeyondAsciiButTheKeypad) {
    constexpr std::uint32_t first_keypad_code = 57399;
    constexpr std::uint32_t last_keypad_code = 57414;
    // One decoder serves the whole sweep, so a dropped key must also leave nothing behind that
    // could turn the next sequence into a keystroke.
    host::TerminalKeyDecoder decoder;
    // The upper bound takes in 0x10000 to 0x1007F, the codes whose low 16 bits are ASCII: 0x10077
    // would type w if it were cut.
    for (std::uint32_t code = 0x80; code < 0x10080; ++code) {
        if (code >= first_keypad_code && code <= last_keypad_code) {
            continue;
        }
        for (const std::string_view modifiers : {""sv, ";3"sv, ";5"sv}) {
            const std::string bytes = "\x1B[" + std::to_string(code) + std::string(modifiers) + "u";
            if (!feed(decoder, bytes).empty()) {
                ADD_FAILURE() << "a keystroke for the code " << code << modifiers;
            }
        }
    }
}

// A sequence that names no key is still read up to its final byte, so that its tail is not typed
// as text. The run of digits is too large for 64 bits and must not wrap round to the number of a
// key. An Esc or a control byte in the middle abandons the sequence but keeps its own meaning: the
// Down key or the Enter is typed.
TEST(TerminalKeyDecoder, DropsBrokenSequencesWhole) {
    const Case cases[] = {
        {"unknown final byte", "\x1B[1;5X", {}},
        {"unknown key number", "\x1B[99~", {}},
        {"unfinished at the time-out", "\x1B[", {}},
        {"unfinished parameters at the time-out", "\x1B[1;5", {}},
        {"unfinished Linux console key at the time-out", "\x1B[[", {}},
        {"Meta modifier", "\x1B[1;9A", {}},
        {"key number before a letter final", "\x1B[2A", {}},
        {"too many parameters", "\x1B[1;5;2A", {}},
        {"a long run of digits", "\x1B[123456789012345678901~", {}},
        {"private marker", "\x1B[?1;2c", {}},
        {"sub-parameters", "\x1B[1:2;5A", {}},
        {"intermediate byte", "\x1B[1 A", {}},
        {"interrupted by another sequence", "\x1B[1;\x1B[B", {0x50E0}},
        {"interrupted by a control byte", "\x1B[1;5\r", {0x1C0D}},
    };
    expect_decodes(cases);
}

// A string runs to its terminator, Esc and backslash; BEL ends only the kind opened by Esc and a
// right bracket. Cursor reports need care because they end in R, as F3 does: 1;3R is Alt+F3, but
// in 1;11R the 11 would be 1 + 2 + 8, with a modifier bit that no PC key has. The last two rows
// have no terminator, yet their text is too long to be taken for typed keys.
TEST(TerminalKeyDecoder, DropsStringsAndRepliesThatArriveLate) {
    const Case cases[] = {
        {"kitty graphics success", "\x1B_Gi=31;OK\x1B\\", {}},
        {"kitty graphics error", "\x1B_Gi=31;EINVAL:unknown action\x1B\\", {}},
        {"xterm's device attributes", "\x1B[?63;1;2;4;6;9;15;16;22;28c", {}},
        {"a mode report", "\x1B[?2026;2$y", {}},
        {"kitty's keyboard flags", "\x1B[?0u", {}},
        {"the cursor after the probe on the first row", "\x1B[1;11R", {}},
        {"the cursor after the probe, single bytes decoded", "\x1B[1;12R", {}},
        {"the cursor after the probe on another row", "\x1B[24;11R", {}},
        {"kitty's replies in one burst", "\x1B_Gi=31;OK\x1B\\\x1B[?2026;2$y\x1B[?0u\x1B[?62;c", {}},
        {"DCS", "\x1BP1$r0m\x1B\\", {}},
        {"OSC ended by BEL", "\x1B]11;rgb:0000/0000/0000\x07w", {0x1177}},
        {"OSC ended by ST", "\x1B]10;rgb:ffff/ffff/ffff\x1B\\w", {0x1177}},
        {"PM", "\x1B^note\x1B\\", {}},
        {"SOS", "\x1BXtext\x1B\\", {}},
        {"BEL does not end a DCS", "\x1BPa\x07q\x1B\\", {}},
        {"a string after Esc Esc", "\x1B\x1B_Gi=31;OK\x1B\\", {}},
        {"keys on either side of a string", "w\x1B_Gi=31;OK\x1B\\s", {0x1177, 0x1F73}},
        {"a reply too long to be typed, cut short by a key sequence",
         "\x1B]11;rgb:0000/0000/0000\x1B[A",
         {0x48E0}},
        {"a reply too long to be typed at the time-out", "\x1B_Gi=31;EINVAL:unknown action", {}},
    };
    expect_decodes(cases);
}

// The bytes that open a string are also what Alt+Shift+P, Alt+] and the like send: where no
// terminator follows, they are that key, and the bytes after them are the keys typed next.
TEST(TerminalKeyDecoder, TypesTheKeysOfAStringThatNoTerminatorEnds) {
    // The expected words are not written out but come from the decoder itself, fed with an
    // unambiguous spelling of the same keys. The table therefore relies on the tests above for the
    // words of those spellings.
    struct Row {
        const char* name;
        std::string_view bytes;
        std::string_view typed_as;  // the same keys as kitty's protocol and plain text send them
    };
    // The last two rows lie on either side of the length limit: beyond it the whole text is
    // dropped, together with the Alt key that opened it. In the row with a reply, the Esc that
    // opens the second string ends the first one, whose keys are typed, while the terminated reply
    // disappears.
    const Row rows[] = {
        {"Alt+Shift+P and keys, cut short by a key sequence", "\x1BP4ddd\x1B[A",
         "\x1B[80;3u4ddd\x1B[A"},
        {"Alt+] and keys at the time-out", "\x1B]4ddd", "\x1B[93;3u4ddd"},
        {"Alt+Shift+- alone", "\x1B_", "\x1B[95;3u"},
        {"Alt+Shift+X", "\x1BX", "\x1B[88;3u"},
        {"Alt+Shift+6", "\x1B^", "\x1B[94;3u"},
        {"keys and then Esc", "\x1BPa\x1B", "\x1B[80;3ua\x1B[27u"},
        {"keys and then Alt+x", "\x1BPa\x1Bx", "\x1B[80;3ua\x1B[120;3u"},
        {"keys, then a reply that is dropped", "\x1BP4d\x1B_Gi=31;OK\x1B\\d", "\x1B[80;3u4dd"},
        {"the longest text typed", "\x1BPdddddddddddddddd", "\x1B[80;3udddddddddddddddd"},
        {"a text too long to be typed", "\x1BPddddddddddddddddd", ""},
    };
    std::vector<Case> cases;
    for (const Row& row : rows) {
        host::TerminalKeyDecoder decoder;
        Words words = feed(decoder, row.typed_as);
        time_out_if_waiting(decoder, words);
        cases.push_back({row.name, row.bytes, words});
    }
    expect_decodes(cases);
}

TEST(TerminalKeyDecoder, NeverTypesTheTextOfAString) {
    struct Introducer {
        std::string_view bytes;
        bool ends_at_bell;
    };
    const Introducer introducers[] = {
        {"\x1BP"sv, false}, {"\x1BX"sv, false}, {"\x1B]"sv, true},
        {"\x1B^"sv, false}, {"\x1B_"sv, false},
    };
    for (const Introducer& introducer : introducers) {
        // Bytes that are keys elsewhere, such as 0x0D, are mere text here, and so is 0x9C, the
        // one-byte string terminator, which can also be part of a UTF-8 character. Esc is left out
        // because it may begin the terminator, and BEL where it is one.
        for (int byte = 0; byte <= 0xFF; ++byte) {
            if (byte == 0x1B || (byte == 0x07 && introducer.ends_at_bell)) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << introducer.bytes.substr(1) << " with byte " << byte);
            host::TerminalKeyDecoder decoder;
            std::string bytes{introducer.bytes};
            bytes.push_back(static_cast<char>(byte));
            // Nothing may be typed yet, as it is still open whether this is a string or an Alt key
            // with typing after it. The terminator settles it: the text held back is thrown away
            // and only the final a comes out.
            EXPECT_EQ(feed(decoder, bytes), Words{});
            EXPECT_TRUE(decoder.is_waiting());
            EXPECT_EQ(feed(decoder, "\x1B\\a"), Words{0x1E61});
        }
    }
}

TEST(TerminalKeyDecoder, NeverMakesAStrayKeyFromTheTailOfASequence) {
    for (const std::string_view prefix :
         {"\x1B["sv, "\x1BO"sv, "\x1B[1;5"sv, "\x1B[15;2"sv, "\x1B[119;5"sv, "\x1B[27;1:2"sv}) {
        // These are the bytes that can end a sequence. Each must complete one key or none; a
        // second word would mean that parameters or the final byte had leaked out as typing. The
        // bracket after Esc and bracket leaves the sequence open, hence the time-out below.
        for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
            SCOPED_TRACE(testing::Message() << prefix.substr(1) << static_cast<char>(final_byte));
            host::TerminalKeyDecoder decoder;
            std::string bytes{prefix};
            bytes.push_back(static_cast<char>(final_byte));
            Words words = feed(decoder, bytes);
            time_out_if_waiting(decoder, words);
            EXPECT_LE(words.size(), 1U);
        }
    }
}

TEST(TerminalKeyDecoder, WaitsOnlyWhileSomethingIsPending) {
    host::TerminalKeyDecoder decoder;
    EXPECT_FALSE(decoder.is_waiting());
    // A time-out with nothing pending is allowed and gives no keystroke.
    EXPECT_FALSE(decoder.time_out().has_value());

    // The decoder is shared by the rounds, so each time-out has to clear its state fully, whether
    // it gives a key, as after Esc, or drops a fragment, as with the cut UTF-8 character.
    for (const std::string_view pending : {"\x1B"sv, "\x1B\x1B"sv, "\x1B[1;"sv, "\xE2\x96"sv}) {
        SCOPED_TRACE(pending.size());
        feed(decoder, pending);
        EXPECT_TRUE(decoder.is_waiting());
        decoder.time_out();
        EXPECT_FALSE(decoder.is_waiting());
    }

    feed(decoder, "\x1B[A");
    EXPECT_FALSE(decoder.is_waiting());
}

}  // namespace
