#include "host/web/page_keyboard.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "host/keys/typed_keystroke.hpp"

namespace {

using Result = std::optional<pc::Keystroke>;

constexpr Result k(std::uint16_t word) {
    return pc::Keystroke{word};
}
constexpr Result nothing = std::nullopt;

constexpr host::PageModifiers none{};
constexpr host::PageModifiers shift{host::PageModifiers::shift};
constexpr host::PageModifiers ctrl{host::PageModifiers::ctrl};
constexpr host::PageModifiers alt{host::PageModifiers::alt};
constexpr host::PageModifiers alt_graph{host::PageModifiers::alt_graph};
constexpr host::PageModifiers num_lock{host::PageModifiers::num_lock};

constexpr host::PageModifiers operator|(host::PageModifiers a, host::PageModifiers b) {
    return {static_cast<std::uint8_t>(a.bits | b.bits)};
}

// One key press as the browser reports it: `KeyboardEvent.code`, the one character of `key`
// (0 for a named key), and the modifier state.
struct Press {
    const char* name;
    std::string_view code;
    char32_t character;
    host::PageModifiers modifiers;
    Result keystroke;
};

template <std::size_t size>
void expect_presses(const Press (&rows)[size]) {
    for (const Press& row : rows) {
        SCOPED_TRACE(row.name);
        host::PageKeyboard keyboard;
        EXPECT_EQ(keyboard.key_down(row.code, row.character, row.modifiers), row.keystroke);
    }
}

// The keys whose keystrokes the BIOS fixes, by their position, whatever character they name.
TEST(PageKeyboard, GivesTheBiosKeystrokeOfKeysWithFixedForms) {
    const Press rows[] = {
        {"F1", "F1", 0, none, k(0x3B00)},
        {"Shift+F1", "F1", 0, shift, k(0x5400)},
        {"Ctrl+F1", "F1", 0, ctrl, k(0x5E00)},
        {"Alt+F1", "F1", 0, alt, k(0x6800)},
        {"F11", "F11", 0, none, k(0x8500)},
        {"Alt+F12", "F12", 0, alt, k(0x8C00)},
        {"Enter", "Enter", 0, none, k(0x1C0D)},
        {"Ctrl+Enter", "Enter", 0, ctrl, k(0x1C0A)},
        {"Alt+Enter", "Enter", 0, alt, host::alt_enter},
        {"Esc", "Escape", 0, none, k(0x011B)},
        {"Backspace", "Backspace", 0, none, k(0x0E08)},
        {"Tab", "Tab", 0, none, k(0x0F09)},
        {"Shift+Tab", "Tab", 0, shift, k(0x0F00)},
        {"grey Up", "ArrowUp", 0, none, k(0x48E0)},
        {"Ctrl+grey Up", "ArrowUp", 0, ctrl, k(0x8DE0)},
        {"Alt+grey Up", "ArrowUp", 0, alt, k(0x9800)},
        {"grey Home", "Home", 0, num_lock, k(0x47E0)},
        {"grey Del", "Delete", 0, none, k(0x53E0)},
        {"grey PgDn with Alt", "PageDown", 0, alt, k(0xA100)},
        {"keypad 8, Num Lock off", "Numpad8", 0, none, k(0x4800)},
        {"keypad 8, Num Lock on", "Numpad8", U'8', num_lock, k(0x4838)},
        {"Shift+keypad 8, Num Lock on", "Numpad8", 0, shift | num_lock, k(0x4800)},
        {"keypad Enter", "NumpadEnter", 0, none, k(0xE00D)},
        {"keypad /", "NumpadDivide", U'/', none, k(0xE02F)},
        {"keypad *", "NumpadMultiply", U'*', none, k(0x372A)},
        {"Ctrl+keypad -", "NumpadSubtract", U'-', ctrl, k(0x8E00)},
        {"keypad .", "NumpadDecimal", U'.', num_lock, k(0x532E)},
        {"Ctrl+Break", "Pause", 0, ctrl, pc::ctrl_break},
        {"Pause alone", "Pause", 0, none, nothing},
        {"Ctrl+PrtSc", "PrintScreen", 0, ctrl, k(0x7200)},
        {"Ctrl+W", "KeyW", U'w', ctrl, k(0x1117)},
        {"Ctrl+C", "KeyC", U'c', ctrl, k(0x2E03)},
        {"Ctrl+2", "Digit2", U'2', ctrl, k(0x0300)},
        {"Ctrl+1", "Digit1", U'1', ctrl, nothing},
        {"Ctrl+Space", "Space", U' ', ctrl, k(0x3920)},
        {"Alt+W", "KeyW", U'w', alt, k(0x1100)},
        {"Alt+1", "Digit1", U'1', alt, k(0x7800)},
        {"Ctrl+Alt+W", "KeyW", U'w', ctrl | alt, k(0x1100)},
    };
    expect_presses(rows);
}

// A typing key joins the character of the user's layout with the scan code of its position.
TEST(PageKeyboard, PairsTheLayoutsCharacterWithTheKeysScanCode) {
    const Press rows[] = {
        {"w", "KeyW", U'w', none, k(0x1177)},
        {"Shift+W", "KeyW", U'W', shift, k(0x1157)},
        {"digit 1", "Digit1", U'1', none, k(0x0231)},
        {"Shift+1", "Digit1", U'!', shift, k(0x0221)},
        {"semicolon", "Semicolon", U';', none, k(0x273B)},
        {"Space", "Space", U' ', none, k(0x3920)},
        {"French layout: e acute on the 2 key", "Digit2", U'\u00E9', none, k(0x0382)},
        {"German layout: y on the Z key", "KeyZ", U'y', none, k(0x2C79)},
        {"AltGr", "KeyQ", U'@', alt_graph, k(0x1040)},
        {"AltGr reported as Ctrl+Alt too", "KeyQ", U'@', ctrl | alt | alt_graph, k(0x1040)},
        {"key left of Z", "IntlBackslash", U'<', none, k(0x563C)},
        {"a key the PC keyboard lacks", "IntlRo", U'\\', none, k(0x005C)},
        {"euro sign is not in the code page", "KeyE", U'\u20AC', alt_graph, nothing},
        {"a dead key", "BracketLeft", 0, none, nothing},
    };
    expect_presses(rows);
}

TEST(PageKeyboard, LoneModifiersAndLocksGiveNothing) {
    const std::string_view codes[] = {"ShiftLeft", "ControlRight", "AltLeft",  "AltRight",
                                      "CapsLock",  "NumLock",      "MetaLeft", "ContextMenu"};
    for (const std::string_view code : codes) {
        SCOPED_TRACE(code);
        host::PageKeyboard keyboard;
        EXPECT_EQ(keyboard.key_down(code, 0, none), nothing);
        EXPECT_EQ(keyboard.key_up(code), nothing);
    }
}

TEST(PageKeyboard, EntersACharacterCodeWithAltAndTheKeypadDigits) {
    host::PageKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down("AltLeft", 0, alt), nothing);
    for (const auto& [code, digit] :
         {std::pair{"Numpad2", U'2'}, {"Numpad5", U'5'}, {"Numpad3", U'3'}}) {
        EXPECT_EQ(keyboard.key_down(code, digit, alt | num_lock), nothing);
        EXPECT_EQ(keyboard.key_up(code), nothing);
    }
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
