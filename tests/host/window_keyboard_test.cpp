/*
 * Checks how SDL key and text events turn into BIOS keystrokes, the scan code in the high byte and
 * the character in the low byte. The keyboard is fed in the order SDL reports things: key_down,
 * then perhaps text_input, then key_up. Keys with fixed forms answer at key_down and swallow the
 * text after it, typing keys wait for the text, and text with no key of its own gets scan code 0.
 * Alt with keypad digits gathers a decimal code that key_up of Alt delivers. That state lives in
 * the WindowKeyboard, so the tables start a new one for each row.
 */
#include "host/window/window_keyboard.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using Result = std::optional<pc::Keystroke>;

constexpr Result k(std::uint16_t word) {
    return pc::Keystroke{word};
}
constexpr Result nothing = std::nullopt;

// The left-hand flags stand for the plain modifiers. Right Alt is named on its own in the rows
// that need it, because on typing keys it can mean AltGr.
constexpr Uint16 shift = KMOD_LSHIFT;
constexpr Uint16 ctrl = KMOD_LCTRL;
constexpr Uint16 alt = KMOD_LALT;

// A key-down that gives its keystroke, or none, on its own: the text SDL may send after it must
// not give a second one.
TEST(WindowKeyboard, GivesTheBiosKeystrokeOfKeysWithFixedForms) {
    struct Row {
        const char* name;
        SDL_Scancode key;
        Uint16 modifiers;
        // The value nothing also covers keys that type nothing in this combination, such as Pause
        // alone, Ctrl+1 and Ctrl+;.
        Result keystroke;
    };
    // On the keypad Shift and Num Lock cancel each other: 8 gives the digit, 0x4838, with just one
    // of them and the cursor form, 0x4800, with neither or both. The grey keys pay no heed to Num
    // Lock and carry E0h in the low byte unless Alt is held. Ctrl with a letter gives its place in
    // the alphabet whatever Shift or Caps Lock say: W is the 23rd letter, so 17h. Alt wins over
    // Ctrl, so Ctrl+Alt+W gives 0x1100 just as Alt+W does.
    const Row rows[] = {
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, k(0x3B00)},
        {"F1 with Num Lock on", SDL_SCANCODE_F1, KMOD_NUM, k(0x3B00)},
        {"Shift+F1", SDL_SCANCODE_F1, shift, k(0x5400)},
        {"Ctrl+F1", SDL_SCANCODE_F1, ctrl, k(0x5E00)},
        {"Alt+F1", SDL_SCANCODE_F1, alt, k(0x6800)},
        {"Right Alt+F1", SDL_SCANCODE_F1, KMOD_RALT, k(0x6800)},
        {"Shift+F10", SDL_SCANCODE_F10, shift, k(0x5D00)},
        {"Alt+F10", SDL_SCANCODE_F10, alt, k(0x7100)},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, k(0x8500)},
        {"Shift+F11", SDL_SCANCODE_F11, shift, k(0x8700)},
        {"Ctrl+F11", SDL_SCANCODE_F11, ctrl, k(0x8900)},
        {"Alt+F11", SDL_SCANCODE_F11, alt, k(0x8B00)},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, k(0x8600)},
        {"Ctrl+F12", SDL_SCANCODE_F12, ctrl, k(0x8A00)},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, k(0x1C0D)},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, ctrl, k(0x1C0A)},
        {"Alt+Enter", SDL_SCANCODE_RETURN, alt, host::alt_enter},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, k(0x011B)},
        {"Alt+Esc", SDL_SCANCODE_ESCAPE, alt, k(0x0100)},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, k(0x0E08)},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, ctrl, k(0x0E7F)},
        {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, alt, k(0x0E00)},
        {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, k(0x0F09)},
        {"Shift+Tab", SDL_SCANCODE_TAB, shift, k(0x0F00)},
        {"Ctrl+Tab", SDL_SCANCODE_TAB, ctrl, k(0x9400)},
        {"grey Up", SDL_SCANCODE_UP, KMOD_NONE, k(0x48E0)},
        {"Shift+grey Up", SDL_SCANCODE_UP, shift, k(0x48E0)},
        {"Ctrl+grey Up", SDL_SCANCODE_UP, ctrl, k(0x8DE0)},
        {"Alt+grey Up", SDL_SCANCODE_UP, alt, k(0x9800)},
        {"grey Home", SDL_SCANCODE_HOME, KMOD_NUM, k(0x47E0)},
        {"Ctrl+grey Del", SDL_SCANCODE_DELETE, ctrl, k(0x93E0)},
        {"Alt+grey PgDn", SDL_SCANCODE_PAGEDOWN, alt, k(0xA100)},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, KMOD_NONE, k(0x4800)},
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, KMOD_NUM, k(0x4838)},
        {"Shift+keypad 8, Num Lock off", SDL_SCANCODE_KP_8, shift, k(0x4838)},
        {"Shift+keypad 8, Num Lock on", SDL_SCANCODE_KP_8, shift | KMOD_NUM, k(0x4800)},
        {"Ctrl+keypad 8", SDL_SCANCODE_KP_8, ctrl | KMOD_NUM, k(0x8D00)},
        {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, KMOD_NONE, k(0x4C00)},
        {"keypad . , Num Lock on", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, k(0x532E)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, k(0xE00D)},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, k(0xE02F)},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, k(0x372A)},
        {"Ctrl+keypad -", SDL_SCANCODE_KP_MINUS, ctrl, k(0x8E00)},
        {"Alt+keypad +", SDL_SCANCODE_KP_PLUS, alt, k(0x4E00)},
        {"Ctrl+Break", SDL_SCANCODE_PAUSE, ctrl, pc::ctrl_break},
        {"Pause alone", SDL_SCANCODE_PAUSE, KMOD_NONE, nothing},
        {"Ctrl+PrtSc", SDL_SCANCODE_PRINTSCREEN, ctrl, k(0x7200)},
        {"Ctrl+W", SDL_SCANCODE_W, ctrl, k(0x1117)},
        {"Ctrl+Shift+W", SDL_SCANCODE_W, ctrl | shift, k(0x1117)},
        {"Ctrl+A", SDL_SCANCODE_A, ctrl, k(0x1E01)},
        {"Ctrl+C", SDL_SCANCODE_C, ctrl, k(0x2E03)},
        {"Ctrl+Z", SDL_SCANCODE_Z, ctrl | KMOD_CAPS, k(0x2C1A)},
        {"Ctrl+2", SDL_SCANCODE_2, ctrl, k(0x0300)},
        {"Ctrl+6", SDL_SCANCODE_6, ctrl, k(0x071E)},
        {"Ctrl+-", SDL_SCANCODE_MINUS, ctrl, k(0x0C1F)},
        {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, ctrl, k(0x1A1B)},
        {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, ctrl, k(0x1B1D)},
        {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, ctrl, k(0x2B1C)},
        {"Ctrl+1", SDL_SCANCODE_1, ctrl, nothing},
        {"Ctrl+;", SDL_SCANCODE_SEMICOLON, ctrl, nothing},
        {"Ctrl+Space", SDL_SCANCODE_SPACE, ctrl, k(0x3920)},
        {"Alt+W", SDL_SCANCODE_W, alt, k(0x1100)},
        {"Ctrl+Alt+W", SDL_SCANCODE_W, ctrl | alt, k(0x1100)},
        {"Alt+Shift+M", SDL_SCANCODE_M, alt | shift, k(0x3200)},
        {"Alt+1", SDL_SCANCODE_1, alt, k(0x7800)},
        {"Alt+0", SDL_SCANCODE_0, alt, k(0x8100)},
        {"Alt+=", SDL_SCANCODE_EQUALS, alt, k(0x8300)},
        {"Alt+/", SDL_SCANCODE_SLASH, alt, k(0x3500)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::WindowKeyboard keyboard;
        EXPECT_EQ(keyboard.key_down(row.key, row.modifiers), row.keystroke);
        // This holds for the rows that gave nothing too: after Ctrl+1 the text must still be
        // swallowed, or a key without a keystroke would type a 'w'.
        EXPECT_EQ(keyboard.text_input(U'w'), nothing);
    }
}

TEST(WindowKeyboard, LoneModifiersGiveNothing) {
    const SDL_Scancode modifiers[] = {
        SDL_SCANCODE_LSHIFT,   SDL_SCANCODE_RCTRL,        SDL_SCANCODE_LALT, SDL_SCANCODE_RALT,
        SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_LGUI,
    };
    for (const SDL_Scancode key : modifiers) {
        SCOPED_TRACE(key);
        host::WindowKeyboard keyboard;
        EXPECT_EQ(keyboard.key_down(key, KMOD_NONE), nothing);
        // The release is checked as well because key_up of Alt can deliver a gathered code. No
        // digits were typed here, so there is none to deliver.
        EXPECT_EQ(keyboard.key_up(key), nothing);
    }
}

// A typing key waits for its character from the layout and joins it with its own scan code.
TEST(WindowKeyboard, PairsTheCharacterOfTextInputWithTheKeyBeforeIt) {
    struct Row {
        const char* name;
        SDL_Scancode key;
        Uint16 modifiers;
        // What the layout made of the key, which need not match the key's name: the Z key with 'y'
        // gives 0x2C79, the scan code of the position with the character of the layout.
        char32_t text;
        Result keystroke;
    };
    // The text arrives as Unicode and leaves as a byte of code page 437: U+00E9 becomes 82h,
    // U+00DF becomes E1h, and the euro sign, which has no byte there, gives nothing. AltGr may be
    // reported as Mode, as Right Alt or as Ctrl+Right Alt, and in all three cases key_down must
    // wait for the text. A plain Left Alt answers at once instead, as Alt+W does in the table of
    // fixed forms.
    const Row rows[] = {
        {"w", SDL_SCANCODE_W, KMOD_NONE, U'w', k(0x1177)},
        {"Shift+W", SDL_SCANCODE_W, shift, U'W', k(0x1157)},
        {"Caps Lock W", SDL_SCANCODE_W, KMOD_CAPS, U'W', k(0x1157)},
        {"Shift+Caps Lock w", SDL_SCANCODE_W, shift | KMOD_CAPS, U'w', k(0x1177)},
        {"digit 1", SDL_SCANCODE_1, KMOD_NUM, U'1', k(0x0231)},
        {"Shift+1", SDL_SCANCODE_1, shift, U'!', k(0x0221)},
        {"semicolon", SDL_SCANCODE_SEMICOLON, KMOD_NONE, U';', k(0x273B)},
        {"Shift+/", SDL_SCANCODE_SLASH, shift, U'?', k(0x353F)},
        {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, U' ', k(0x3920)},
        {"French layout: e acute on the 2 key", SDL_SCANCODE_2, KMOD_NONE, U'\u00E9', k(0x0382)},
        {"German layout: sharp s on the - key", SDL_SCANCODE_MINUS, KMOD_NONE, U'\u00DF',
         k(0x0CE1)},
        {"German layout: y on the Z key", SDL_SCANCODE_Z, KMOD_NONE, U'y', k(0x2C79)},
        {"AltGr reported as Mode", SDL_SCANCODE_Q, KMOD_MODE, U'@', k(0x1040)},
        {"AltGr reported as Right Alt", SDL_SCANCODE_Q, KMOD_RALT, U'@', k(0x1040)},
        {"AltGr reported as Ctrl+Right Alt", SDL_SCANCODE_Q, ctrl | KMOD_RALT, U'@', k(0x1040)},
        {"key left of Z", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, U'<', k(0x563C)},
        {"euro sign is not in the code page", SDL_SCANCODE_E, KMOD_MODE, U'\u20AC', nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::WindowKeyboard keyboard;
        EXPECT_EQ(keyboard.key_down(row.key, row.modifiers), nothing);
        EXPECT_EQ(keyboard.text_input(row.text), row.keystroke);
    }
}

TEST(WindowKeyboard, GivesTextWithoutAKeyDownScanCodeZero) {
    host::WindowKeyboard keyboard;
    // No key-down came first, so there is no scan code to join. U+00FC is 81h in code page 437,
    // which gives 0x0081.
    EXPECT_EQ(keyboard.text_input(U'\u00FC'), k(0x0081));

    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_A, KMOD_NONE), nothing);
    // The first character uses up the waiting key: 'a' takes scan code 1Eh, and the 'b' after it
    // falls back to 0.
    EXPECT_EQ(keyboard.text_input(U'a'), k(0x1E61));
    EXPECT_EQ(keyboard.text_input(U'b'), k(0x0062)) << "a second character has no key of its own";

    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_W, ctrl), k(0x1117));
    // Ctrl+W answered at key_down and would swallow the text that follows. Its release ends that,
    // so the 'x' below counts as text without a key.
    EXPECT_EQ(keyboard.key_up(SDL_SCANCODE_W), nothing);
    EXPECT_EQ(keyboard.text_input(U'x'), k(0x0078)) << "text after the key is released";
}

// Types the keypad digits of `digits` with Alt held, then releases Alt.
std::optional<pc::Keystroke> type_with_alt(host::WindowKeyboard& keyboard, Uint16 modifiers,
                                           std::string_view digits) {
    // Indexed by the value of the digit. SDL numbers keypad 0 after keypad 9, so the scan code
    // cannot be had by adding the digit to SDL_SCANCODE_KP_0.
    constexpr SDL_Scancode keypad[] = {
        SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
        SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    };
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_LALT, modifiers), nothing);
    for (const char digit : digits) {
        // Good for '0' to '9' only; another character would read outside the table.
        const SDL_Scancode key = keypad[digit - '0'];
        EXPECT_EQ(keyboard.key_down(key, modifiers), nothing);
        // Text that comes along with a digit must be swallowed, or the digit would be typed as
        // well as counted into the code.
        EXPECT_EQ(keyboard.text_input(static_cast<char32_t>(digit)), nothing);
        // Releasing a digit neither delivers the code nor drops it; it goes on growing until Alt
        // is released.
        EXPECT_EQ(keyboard.key_up(key), nothing);
    }
    // Returned unchecked, since the outcome differs from caller to caller.
    return keyboard.key_up(SDL_SCANCODE_LALT);
}

TEST(WindowKeyboard, EntersACharacterCodeWithAltAndTheKeypadDigits) {
    struct Row {
        const char* name;
        Uint16 modifiers;
        std::string_view digits;
        Result keystroke;
    };
    // The digits are read as one decimal number modulo 256, and Num Lock makes no difference. So
    // 253 gives FDh, 0065 gives 65, which is 41h, and 300 gives 300 - 256 = 44, which is 2Ch. 256
    // leaves 0, which gives nothing, just as typing no digits does.
    const Row rows[] = {
        {"253", alt, "253", k(0x00FD)},
        {"253 with Num Lock on", alt | KMOD_NUM, "253", k(0x00FD)},
        {"leading zeros", alt, "0065", k(0x0041)},
        {"modulo 256", alt, "300", k(0x002C)},
        {"256 is code 0, which gives nothing", alt, "256", nothing},
        {"no digits", alt, "", nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::WindowKeyboard keyboard;
        EXPECT_EQ(type_with_alt(keyboard, row.modifiers, row.digits), row.keystroke);
    }
}

TEST(WindowKeyboard, StartsTheAltCodeOverAfterAnotherKey) {
    host::WindowKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_LALT, alt), nothing);
    // This 1 must be forgotten once W comes between. Kept, it would make the code 165, or A5h,
    // instead of the 65, or 41h, that the last two digits spell.
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_KP_1, alt), nothing);
    // A key that is no keypad digit still gives its own Alt keystroke while a code is being
    // gathered.
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_W, alt), k(0x1100));
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_KP_6, alt), nothing);
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_KP_5, alt), nothing);
    EXPECT_EQ(keyboard.key_up(SDL_SCANCODE_LALT), k(0x0041));
    EXPECT_EQ(keyboard.key_up(SDL_SCANCODE_LALT), nothing) << "the code is delivered once";
}

}  // namespace
