/*
 * Checks the browser side of the keyboard against the BIOS side. Most tests press a page `code`
 * with modifier bits and a character on a PageKeyboard, press the matching PcKey with the matching
 * Held state on a PcKeyboard, and expect equal results, so the PcKeyboard serves as the reference.
 * Where a comparison could hide a shared mistake, the expected keystroke is written out, with the
 * scan code in the high byte and the character in the low byte. The last test covers
 * typed_keystroke, which turns a lone character into a keystroke without any keyboard state.
 */
#include "host/page_keys/page_keyboard.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "host/keys/typed_keystroke.hpp"
#include "support/pc_keys.hpp"

namespace {

using namespace pc_keys;

constexpr host::PageModifiers none{};
constexpr host::PageModifiers shift{host::PageModifiers::shift};
constexpr host::PageModifiers ctrl{host::PageModifiers::ctrl};
constexpr host::PageModifiers alt{host::PageModifiers::alt};
constexpr host::PageModifiers alt_graph{host::PageModifiers::alt_graph};
constexpr host::PageModifiers num_lock{host::PageModifiers::num_lock};

// Lets the tables write combinations as `ctrl | alt`. The OR of two small integers is an int, so
// the cast back is needed: braces do not accept the narrowing.
constexpr host::PageModifiers operator|(host::PageModifiers a, host::PageModifiers b) {
    return {static_cast<std::uint8_t>(a.bits | b.bits)};
}

// What the page gives for a press whose `key` is `character`, and what PcKeyboard gives for
// the same press followed by the text input of that character (none for 0).
Result given_by_page(std::string_view code, host::PageModifiers modifiers, char32_t character) {
    // A new keyboard for each press, so a half-entered Alt code or a key still down from one probe
    // cannot change the next.
    host::PageKeyboard keyboard;
    return keyboard.key_down(code, character, modifiers);
}

Result given_by_pc_keyboard(host::PcKey key, host::Held held, char32_t character) {
    host::PcKeyboard keyboard;
    const Result down = keyboard.key_down(key, held);
    // A key that gives its keystroke at the press is finished here, and the character is not sent.
    // F1 returns 0x3B00 at once; W without modifiers returns nothing, and the text input U'x' then
    // gives 0x1178, the scan code of W with the character x.
    if (down || character == 0) {
        return down;
    }
    return keyboard.text_input(character);
}

// Modifier states that tell every key's forms apart, as the page and as the BIOS sees them.
struct Modifiers {
    host::PageModifiers page;
    host::Held held;
};
// Both halves of an entry must describe the same state, because the tests feed one to each
// keyboard and expect equal keystrokes. AltGr has its own rows in the modifier test.
constexpr Modifiers probe_modifiers[] = {
    {none, {}},           {shift, {.shift = true}},       {ctrl, {.ctrl = true}},
    {alt, {.alt = true}}, {num_lock, {.num_lock = true}},
};

// Each `code` is the PC key at the position it names.
TEST(PageKeyboard, MapsEachCodeToThePcKeyAtItsPosition) {
    struct Row {
        const char* name;
        std::string_view code;
        host::PcKey pc_key;
    };
    // Keys with a fixed set of keystrokes use fixed(), keys that type the layout's character use
    // typing(). The empty PcKey of the last row stands for a key without a PC position: its text
    // still arrives, with scan code 0.
    const Row rows[] = {
        {"F1", "F1", fixed(bios::f1)},
        {"F10", "F10", fixed(bios::f10)},
        {"F11", "F11", fixed(bios::f11)},
        {"F12", "F12", fixed(bios::f12)},
        {"Enter", "Enter", fixed(bios::enter)},
        {"Esc", "Escape", fixed(bios::escape)},
        {"Backspace", "Backspace", fixed(bios::backspace)},
        {"Tab", "Tab", fixed(bios::tab)},
        {"grey Up", "ArrowUp", fixed(bios::up)},
        {"grey Home", "Home", fixed(bios::home)},
        {"grey Del", "Delete", fixed(bios::del)},
        {"grey PgDn", "PageDown", fixed(bios::page_down)},
        {"keypad 8", "Numpad8", fixed(bios::keypad_8)},
        {"keypad 5", "Numpad5", fixed(bios::keypad_5)},
        {"keypad .", "NumpadDecimal", fixed(bios::keypad_period)},
        {"keypad Enter", "NumpadEnter", fixed(bios::keypad_enter)},
        {"keypad /", "NumpadDivide", fixed(bios::keypad_divide)},
        {"keypad *", "NumpadMultiply", fixed(bios::keypad_multiply)},
        {"keypad -", "NumpadSubtract", fixed(bios::keypad_minus)},
        {"keypad +", "NumpadAdd", fixed(bios::keypad_plus)},
        {"Pause", "Pause", fixed(bios::pause)},
        {"PrtSc", "PrintScreen", fixed(bios::print_screen)},
        {"W", "KeyW", typing('w')},
        {"A", "KeyA", typing('a')},
        {"C", "KeyC", typing('c')},
        {"E", "KeyE", typing('e')},
        {"M", "KeyM", typing('m')},
        {"Q", "KeyQ", typing('q')},
        {"Z", "KeyZ", typing('z')},
        {"1", "Digit1", typing('1')},
        {"2", "Digit2", typing('2')},
        {"6", "Digit6", typing('6')},
        {"0", "Digit0", typing('0')},
        {"-", "Minus", typing('-')},
        {"=", "Equal", typing('=')},
        {"[", "BracketLeft", typing('[')},
        {"]", "BracketRight", typing(']')},
        {"\\", "Backslash", typing('\\')},
        {";", "Semicolon", typing(';')},
        {"/", "Slash", typing('/')},
        {"Space", "Space", typing(' ')},
        {"key left of Z", "IntlBackslash", {.typing = &bios::key_102nd}},
        {"Windows key, which the PC keyboard lacks", "MetaLeft", {}},
    };
    for (const Row& row : rows) {
        for (const Modifiers& modifiers : probe_modifiers) {
            // The bits are widened to int because a stream would print an 8-bit value as a
            // character.
            SCOPED_TRACE(testing::Message()
                         << row.name << " with page modifiers " << int{modifiers.page.bits});
            // The character is x for every key, so it cannot give away which key was pressed: a
            // wrong entry in the code mapping has to show in the scan code or in the form chosen
            // by the modifiers.
            EXPECT_EQ(given_by_page(row.code, modifiers.page, U'x'),
                      given_by_pc_keyboard(row.pc_key, modifiers.held, U'x'));
        }
    }
}

// The page's modifier bits are what the BIOS sees: AltGraph is an Alt that keeps the layout's
// character, also where the system reports Ctrl+Alt with it.
TEST(PageKeyboard, MapsTheModifierBitsToTheHeldModifiers) {
    struct Row {
        const char* name;
        host::PageModifiers modifiers;
        host::Held held;
    };
    // The `AltGr` row sets one page bit but expects two held flags, since keys such as F1 have to
    // see an Alt while typing keys have to know that the layout's character counts.
    const Row rows[] = {
        {"none", none, {}},
        {"Num Lock", num_lock, {.num_lock = true}},
        {"Shift", shift, {.shift = true}},
        {"Ctrl", ctrl, {.ctrl = true}},
        {"Alt", alt, {.alt = true}},
        {"AltGr", alt_graph, {.alt = true, .alt_gr = true}},
        {"AltGr reported as Ctrl+Alt too",
         ctrl | alt | alt_graph,
         {.ctrl = true, .alt = true, .alt_gr = true}},
        {"Ctrl+Alt", ctrl | alt, {.ctrl = true, .alt = true}},
        {"Shift with Num Lock", shift | num_lock, {.shift = true, .num_lock = true}},
    };
    // Keys whose keystrokes tell Shift, Ctrl, Alt, AltGr and Num Lock apart.
    const std::pair<std::string_view, host::PcKey> probes[] = {
        {"F1", fixed(bios::f1)},
        {"Numpad8", fixed(bios::keypad_8)},
        {"KeyQ", typing('q')},
    };
    for (const Row& row : rows) {
        // F1 separates Shift, Ctrl and Alt (0x5400, 0x5E00, 0x6800), keypad 8 shows Num Lock
        // (0x4800 against 0x4838), and Q separates AltGr from Alt: AltGr keeps the @ and gives
        // 0x1040, while Alt drops it and gives 0x1000.
        for (const auto& [code, pc_key] : probes) {
            SCOPED_TRACE(testing::Message() << row.name << ", code " << code);
            EXPECT_EQ(given_by_page(code, row.modifiers, U'@'),
                      given_by_pc_keyboard(pc_key, row.held, U'@'));
        }
    }
}

// The character of the browser's `key` is the text input that follows the press.
TEST(PageKeyboard, TypesTheCharacterOfTheKeyWithTheScanCodeOfItsPosition) {
    struct Row {
        const char* name;
        std::string_view code;
        char32_t character;
        Result keystroke;
    };
    // The low byte is the character's place in code page 437, not its Unicode value: e acute,
    // U+00E9, becomes 0x82 and joins scan code 0x03 of the 2 key as 0x0382. A dead key has no
    // character yet, so its press must stay silent.
    const Row rows[] = {
        {"w", "KeyW", U'w', k(0x1177)},
        {"French layout: e acute on the 2 key", "Digit2", U'\u00E9', k(0x0382)},
        {"a key the PC keyboard lacks", "IntlRo", U'\\', k(0x005C)},
        {"a dead key", "BracketLeft", 0, nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(given_by_page(row.code, none, row.character), row.keystroke);
    }
}

TEST(PageKeyboard, LoneModifiersAndLocksGiveNothing) {
    const std::string_view codes[] = {"ShiftLeft", "ControlRight", "AltLeft",  "AltRight",
                                      "CapsLock",  "NumLock",      "MetaLeft", "ContextMenu"};
    for (const std::string_view code : codes) {
        SCOPED_TRACE(code);
        host::PageKeyboard keyboard;
        // Character 0 says that the press types no text. The release is checked as well, because
        // letting go of Alt is what delivers an Alt code, and without digits there is none to
        // deliver.
        EXPECT_EQ(keyboard.key_down(code, 0, none), nothing);
        EXPECT_EQ(keyboard.key_up(code), nothing);
    }
}

TEST(PageKeyboard, EntersACharacterCodeWithAltAndTheKeypadDigits) {
    // One keyboard serves the whole sequence, since the digits add up inside it between the press
    // and the release of Alt.
    host::PageKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down("AltLeft", 0, alt), nothing);
    for (const auto& [code, digit] :
         {std::pair{"Numpad2", U'2'}, {"Numpad5", U'5'}, {"Numpad3", U'3'}}) {
        // The page reports the digit's character and Num Lock is on, yet the press must not type
        // the digit: while Alt is down it is taken into the code.
        EXPECT_EQ(keyboard.key_down(code, digit, alt | num_lock), nothing);
        EXPECT_EQ(keyboard.key_up(code), nothing);
    }
    // The digits 2, 5 and 3 make 253, which is 0xFD, delivered with scan code 0 because no single
    // key stands for it.
    EXPECT_EQ(keyboard.key_up("AltLeft"), k(0x00FD));
    EXPECT_EQ(keyboard.key_up("AltLeft"), nothing) << "the code is delivered once";
}

// What a link's typed-ahead characters become: the keystrokes of typing them on a US keyboard.
TEST(TypedKeystroke, TypesEachCharacterWithTheKeyThatTypesIt) {
    struct Row {
        const char* name;
        char32_t character;
        Result keystroke;
    };
    // Control characters with a key of their own use that key, so escape is 0x011B and not the
    // 0x1A1B of Ctrl+[. The others become Ctrl with a letter: line feed, character 10, is Ctrl+J.
    // Characters that no US key types but the code page holds come out as Alt codes with scan code
    // 0, and a character outside the code page gives nothing.
    const Row rows[] = {
        {"w", U'w', k(0x1177)},
        {"W with Shift", U'W', k(0x1157)},
        {"digit", U'0', k(0x0B30)},
        {"shifted symbol", U'~', k(0x297E)},
        {"question mark", U'?', k(0x353F)},
        {"space", U' ', k(0x3920)},
        {"carriage return is Enter", U'\r', k(0x1C0D)},
        {"tab", U'\t', k(0x0F09)},
        {"escape", U'\x1b', k(0x011B)},
        {"backspace", U'\b', k(0x0E08)},
        {"Ctrl+A", U'\x01', k(0x1E01)},
        {"line feed is Ctrl+J", U'\n', k(0x240A)},
        {"e acute with Alt and the keypad", U'\u00E9', k(0x0082)},
        {"light shade with Alt and the keypad", U'\u2591', k(0x00B0)},
        {"euro sign is not in the code page", U'\u20AC', nothing},
        {"NUL makes no keystroke", U'\0', nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::typed_keystroke(row.character), row.keystroke);
    }
}

}  // namespace
