/*
 * Pins the keystrokes PcKeyboard gives, as literal BIOS values with the scan code in the high byte
 * and the character in the low byte. A press goes through key_down, which either gives the
 * keystroke at once or leaves the key waiting for the text_input that brings the layout's
 * character. A release goes through key_up, which gives something just when Alt ends a character
 * code entered on the keypad. The first test takes single presses on new keyboards; the others run
 * sequences on one keyboard, where the order of calls decides the result.
 */
#include "host/keys/pc_keyboard.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "support/pc_keys.hpp"

namespace {

using namespace pc_keys;

// A PcKey here is a typing key, a key with fixed keystrokes, the Alt key, or empty for a key the
// PC keyboard lacks.
constexpr host::PcKey key_102nd{.typing = &bios::key_102nd};
constexpr host::PcKey alt_key{.is_alt = true};
constexpr host::PcKey unknown_key{};

constexpr host::Held plain{};
constexpr host::Held shift{.shift = true};
constexpr host::Held ctrl{.ctrl = true};
constexpr host::Held alt{.alt = true};
// AltGr sets `alt` as well, so keys with fixed keystrokes treat it as Alt, while typing keys use
// `alt_gr` to let the layout's character through.
constexpr host::Held alt_gr{.alt = true, .alt_gr = true};
constexpr host::Held num_lock{.num_lock = true};

// Each flag is joined by name, so a flag added to Held must be added here too, or combinations
// would silently lose it.
constexpr host::Held operator|(host::Held a, host::Held b) {
    return {.shift = a.shift || b.shift,
            .ctrl = a.ctrl || b.ctrl,
            .alt = a.alt || b.alt,
            .alt_gr = a.alt_gr || b.alt_gr,
            .num_lock = a.num_lock || b.num_lock};
}

// One key press, and the character the user's layout types with it as the text input that
// follows (0 for none).
struct Press {
    const char* name;
    host::PcKey key;
    host::Held held;
    // Given as the system would send it, even where the keystroke must ignore it: the Ctrl+W row
    // carries U'w' and expects 0x1117.
    char32_t character;
    Result keystroke;
};

// The one keystroke that a press and its text input give together.
Result keystroke_of(const Press& press) {
    host::PcKeyboard keyboard;
    const Result down = keyboard.key_down(press.key, press.held);
    // The text is sent even when the press already gave a keystroke, as a browser or system may
    // do. The keyboard has to swallow it then: after Ctrl+W has given 0x1117, the w that follows
    // must give nothing.
    const Result text = press.character != 0 ? keyboard.text_input(press.character) : nothing;
    EXPECT_FALSE(down && text) << "a press gives one keystroke, not two";
    return down ? down : text;
}

TEST(PcKeyboard, GivesTheBiosKeystrokeOfEveryForm) {
    // The low byte tells apart keys that share a scan code: grey Up is 0x48E0, keypad 8 is 0x4800
    // as a cursor key and 0x4838 as a digit. On the keypad, Shift reverses Num Lock, so both
    // together give the cursor key again. Ctrl with a letter keeps the low five bits of its
    // character, as in w, 0x77, to 0x17. A typing key alone takes its character from the text, so
    // Caps Lock needs no flag, and Z on a German layout gives 0x2C79, the scan code of Z with a y.
    const Press rows[] = {
        // Keys whose keystrokes the BIOS fixes, whatever character the layout gives them.
        {"F1", fixed(bios::f1), plain, 0, k(0x3B00)},
        {"F1 with Num Lock on", fixed(bios::f1), num_lock, 0, k(0x3B00)},
        {"Shift+F1", fixed(bios::f1), shift, 0, k(0x5400)},
        {"Ctrl+F1", fixed(bios::f1), ctrl, 0, k(0x5E00)},
        {"Alt+F1", fixed(bios::f1), alt, 0, k(0x6800)},
        {"AltGr+F1 is Alt+F1", fixed(bios::f1), alt_gr, 0, k(0x6800)},
        {"Shift+F10", fixed(bios::f10), shift, 0, k(0x5D00)},
        {"Alt+F10", fixed(bios::f10), alt, 0, k(0x7100)},
        {"F11", fixed(bios::f11), plain, 0, k(0x8500)},
        {"Shift+F11", fixed(bios::f11), shift, 0, k(0x8700)},
        {"Ctrl+F11", fixed(bios::f11), ctrl, 0, k(0x8900)},
        {"Alt+F11", fixed(bios::f11), alt, 0, k(0x8B00)},
        {"F12", fixed(bios::f12), plain, 0, k(0x8600)},
        {"Ctrl+F12", fixed(bios::f12), ctrl, 0, k(0x8A00)},
        {"Alt+F12", fixed(bios::f12), alt, 0, k(0x8C00)},
        {"Enter", fixed(bios::enter), plain, U'\r', k(0x1C0D)},
        {"Ctrl+Enter", fixed(bios::enter), ctrl, U'\n', k(0x1C0A)},
        {"Alt+Enter", fixed(bios::enter), alt, 0, host::alt_enter},
        {"Esc", fixed(bios::escape), plain, U'\x1b', k(0x011B)},
        {"Alt+Esc", fixed(bios::escape), alt, 0, k(0x0100)},
        {"Backspace", fixed(bios::backspace), plain, U'\b', k(0x0E08)},
        {"Ctrl+Backspace", fixed(bios::backspace), ctrl, 0, k(0x0E7F)},
        {"Alt+Backspace", fixed(bios::backspace), alt, 0, k(0x0E00)},
        {"Tab", fixed(bios::tab), plain, U'\t', k(0x0F09)},
        {"Shift+Tab", fixed(bios::tab), shift, 0, k(0x0F00)},
        {"Ctrl+Tab", fixed(bios::tab), ctrl, 0, k(0x9400)},
        // The grey cursor block.
        {"grey Up", fixed(bios::up), plain, 0, k(0x48E0)},
        {"Shift+grey Up", fixed(bios::up), shift, 0, k(0x48E0)},
        {"Ctrl+grey Up", fixed(bios::up), ctrl, 0, k(0x8DE0)},
        {"Alt+grey Up", fixed(bios::up), alt, 0, k(0x9800)},
        {"grey Home with Num Lock on", fixed(bios::home), num_lock, 0, k(0x47E0)},
        {"grey Del", fixed(bios::del), plain, 0, k(0x53E0)},
        {"Ctrl+grey Del", fixed(bios::del), ctrl, 0, k(0x93E0)},
        {"Alt+grey PgDn", fixed(bios::page_down), alt, 0, k(0xA100)},
        // The keypad.
        {"keypad 8, Num Lock off", fixed(bios::keypad_8), plain, 0, k(0x4800)},
        {"keypad 8, Num Lock on", fixed(bios::keypad_8), num_lock, U'8', k(0x4838)},
        {"Shift+keypad 8, Num Lock off", fixed(bios::keypad_8), shift, U'8', k(0x4838)},
        {"Shift+keypad 8, Num Lock on", fixed(bios::keypad_8), shift | num_lock, 0, k(0x4800)},
        {"Ctrl+keypad 8", fixed(bios::keypad_8), ctrl | num_lock, 0, k(0x8D00)},
        {"keypad 5, Num Lock off", fixed(bios::keypad_5), plain, 0, k(0x4C00)},
        {"keypad ., Num Lock on", fixed(bios::keypad_period), num_lock, U'.', k(0x532E)},
        {"keypad Enter", fixed(bios::keypad_enter), plain, U'\r', k(0xE00D)},
        {"keypad /", fixed(bios::keypad_divide), num_lock, U'/', k(0xE02F)},
        {"keypad *", fixed(bios::keypad_multiply), plain, U'*', k(0x372A)},
        {"Ctrl+keypad -", fixed(bios::keypad_minus), ctrl, U'-', k(0x8E00)},
        {"Alt+keypad +", fixed(bios::keypad_plus), alt, 0, k(0x4E00)},
        // Pause and Print Screen.
        {"Ctrl+Break", fixed(bios::pause), ctrl, 0, pc::ctrl_break},
        {"Pause alone", fixed(bios::pause), plain, 0, nothing},
        {"Ctrl+PrtSc", fixed(bios::print_screen), ctrl, 0, k(0x7200)},
        // Typing keys with Ctrl or Alt give the keystrokes of their position.
        {"Ctrl+W", typing('w'), ctrl, U'w', k(0x1117)},
        {"Ctrl+Shift+W", typing('w'), ctrl | shift, U'W', k(0x1117)},
        {"Ctrl+A", typing('a'), ctrl, 0, k(0x1E01)},
        {"Ctrl+C", typing('c'), ctrl, 0, k(0x2E03)},
        {"Ctrl+Z", typing('z'), ctrl, 0, k(0x2C1A)},
        {"Ctrl+2", typing('2'), ctrl, U'2', k(0x0300)},
        {"Ctrl+6", typing('6'), ctrl, 0, k(0x071E)},
        {"Ctrl+-", typing('-'), ctrl, 0, k(0x0C1F)},
        {"Ctrl+[", typing('['), ctrl, 0, k(0x1A1B)},
        {"Ctrl+]", typing(']'), ctrl, 0, k(0x1B1D)},
        {"Ctrl+\\", typing('\\'), ctrl, 0, k(0x2B1C)},
        {"Ctrl+1", typing('1'), ctrl, U'1', nothing},
        {"Ctrl+;", typing(';'), ctrl, 0, nothing},
        {"Ctrl+Space", typing(' '), ctrl, U' ', k(0x3920)},
        {"Alt+W", typing('w'), alt, U'w', k(0x1100)},
        {"Ctrl+Alt+W", typing('w'), ctrl | alt, U'w', k(0x1100)},
        {"Alt+Shift+M", typing('m'), alt | shift, 0, k(0x3200)},
        {"Alt+1", typing('1'), alt, U'1', k(0x7800)},
        {"Alt+0", typing('0'), alt, 0, k(0x8100)},
        {"Alt+=", typing('='), alt, 0, k(0x8300)},
        {"Alt+/", typing('/'), alt, 0, k(0x3500)},
        // Typing keys alone or with Shift join the layout's character with their scan code.
        {"w", typing('w'), plain, U'w', k(0x1177)},
        {"Shift+W", typing('w'), shift, U'W', k(0x1157)},
        {"Caps Lock W", typing('w'), plain, U'W', k(0x1157)},
        {"Shift+Caps Lock w", typing('w'), shift, U'w', k(0x1177)},
        {"digit 1", typing('1'), num_lock, U'1', k(0x0231)},
        {"Shift+1", typing('1'), shift, U'!', k(0x0221)},
        {"semicolon", typing(';'), plain, U';', k(0x273B)},
        {"Shift+/", typing('/'), shift, U'?', k(0x353F)},
        {"Space", typing(' '), plain, U' ', k(0x3920)},
        {"key left of Z", key_102nd, plain, U'<', k(0x563C)},
        {"a typing key whose character is still to come", typing('['), plain, 0, nothing},
        // Characters of other layouts.
        {"French layout: e acute on the 2 key", typing('2'), plain, U'\u00E9', k(0x0382)},
        {"German layout: sharp s on the - key", typing('-'), plain, U'\u00DF', k(0x0CE1)},
        {"German layout: y on the Z key", typing('z'), plain, U'y', k(0x2C79)},
        {"AltGr", typing('q'), alt_gr, U'@', k(0x1040)},
        {"AltGr with Ctrl", typing('q'), ctrl | alt_gr, U'@', k(0x1040)},
        {"euro sign is not in the code page", typing('e'), alt_gr, U'\u20AC', nothing},
        // Keys the PC keyboard lacks.
        {"a key the PC keyboard lacks types with scan code 0", unknown_key, plain, U'\\',
         k(0x005C)},
        {"a lone modifier", unknown_key, shift, 0, nothing},
        {"a lone Alt", alt_key, alt, 0, nothing},
    };
    for (const Press& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keystroke_of(row), row.keystroke);
    }
}

TEST(PcKeyboard, ReleasingAKeyOtherThanAnAltCodesAltGivesNothing) {
    // Releases of keys that were never pressed here, such as W, must be accepted and stay silent.
    host::PcKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down(alt_key, alt), nothing);
    EXPECT_EQ(keyboard.key_up(alt_key), nothing) << "Alt without digits";
    EXPECT_EQ(keyboard.key_up(unknown_key), nothing);
    EXPECT_EQ(keyboard.key_up(typing('w')), nothing);
}

TEST(PcKeyboard, GivesTextWithoutAKeyDownScanCodeZero) {
    host::PcKeyboard keyboard;
    // No key is waiting, so the character comes with scan code 0. The low byte is its code page
    // value: u umlaut, U+00FC, is 0x81.
    EXPECT_EQ(keyboard.text_input(U'\u00FC'), k(0x0081));

    EXPECT_EQ(keyboard.key_down(typing('a'), plain), nothing);
    // The text uses up the waiting key: a takes scan code 0x1E, and the b after it finds none
    // left.
    EXPECT_EQ(keyboard.text_input(U'a'), k(0x1E61));
    EXPECT_EQ(keyboard.text_input(U'b'), k(0x0062)) << "a second character has no key of its own";

    EXPECT_EQ(keyboard.key_down(typing('w'), ctrl), k(0x1117));
    // The release is what ends the swallowing of text. While W is held its own character must not
    // come through after 0x1117; once it is up, an x is new text and gives 0x0078.
    EXPECT_EQ(keyboard.key_up(typing('w')), nothing);
    EXPECT_EQ(keyboard.text_input(U'x'), k(0x0078)) << "text after the key is released";
}

// Types the keypad digits of `digits` with Alt held, then releases Alt.
Result type_with_alt(host::PcKeyboard& keyboard, host::Held held, std::string_view digits) {
    // Indexed by digit, so the order must stay 0 to 9. `digits` may hold nothing but those
    // characters, because the index is not checked.
    constexpr const bios::KeyForms* keypad[] = {
        &bios::keypad_0, &bios::keypad_1, &bios::keypad_2, &bios::keypad_3, &bios::keypad_4,
        &bios::keypad_5, &bios::keypad_6, &bios::keypad_7, &bios::keypad_8, &bios::keypad_9,
    };
    EXPECT_EQ(keyboard.key_down(alt_key, held), nothing);
    for (const char digit : digits) {
        const host::PcKey key = fixed(*keypad[digit - '0']);
        EXPECT_EQ(keyboard.key_down(key, held), nothing);
        // The text input of a digit is sent too, as happens with Num Lock on, and must be
        // swallowed; otherwise the digits would be typed in addition to the code.
        EXPECT_EQ(keyboard.text_input(static_cast<char32_t>(digit)), nothing);
        // Letting go of a digit must neither deliver nor drop the code, which lasts until Alt
        // itself is released.
        EXPECT_EQ(keyboard.key_up(key), nothing);
    }
    // The one step that may give a keystroke. With no digits entered it gives nothing.
    return keyboard.key_up(alt_key);
}

TEST(PcKeyboard, EntersACharacterCodeWithAltAndTheKeypadDigits) {
    struct Row {
        const char* name;
        host::Held held;
        std::string_view digits;
        Result keystroke;
    };
    // The number counts modulo 256: 300 leaves 44, which is 0x2C, and 256 leaves 0, which is no
    // character. Leading zeros change nothing, so 0065 is 65, or 0x41. Num Lock must not turn the
    // digits into typed characters, and AltGr must work as Alt does.
    const Row rows[] = {
        {"253", alt, "253", k(0x00FD)},
        {"253 with Num Lock on", alt | num_lock, "253", k(0x00FD)},
        {"253 with AltGr", alt_gr, "253", k(0x00FD)},
        {"leading zeros", alt, "0065", k(0x0041)},
        {"modulo 256", alt, "300", k(0x002C)},
        {"256 is code 0, which gives nothing", alt, "256", nothing},
        {"no digits", alt, "", nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new keyboard for each row, so digits left by one row cannot run into the next.
        host::PcKeyboard keyboard;
        EXPECT_EQ(type_with_alt(keyboard, row.held, row.digits), row.keystroke);
    }
}

TEST(PcKeyboard, StartsTheAltCodeOverAfterAnotherKey) {
    host::PcKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down(alt_key, alt), nothing);
    EXPECT_EQ(keyboard.key_down(fixed(bios::keypad_1), alt), nothing);
    // Another key between the digits gives its own Alt keystroke and discards the 1 entered before
    // it.
    EXPECT_EQ(keyboard.key_down(typing('w'), alt), k(0x1100));
    EXPECT_EQ(keyboard.key_down(fixed(bios::keypad_6), alt), nothing);
    EXPECT_EQ(keyboard.key_down(fixed(bios::keypad_5), alt), nothing);
    // The digits after W make 65, which is 0x41. Had the earlier 1 been kept, the code would be
    // 165, or 0xA5.
    EXPECT_EQ(keyboard.key_up(alt_key), k(0x0041));
    EXPECT_EQ(keyboard.key_up(alt_key), nothing) << "the code is delivered once";
}

}  // namespace
