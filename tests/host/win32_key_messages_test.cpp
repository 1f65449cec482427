/*
 * Checks how Windows key messages turn into BIOS keystrokes, words with the scan code in the high
 * byte and the character in the low byte. A key with a fixed form answers at key_down, and the
 * character message after it must then give nothing. A typing key gives nothing at key_down and
 * gets its keystroke from character. Keypad digits typed with Alt held are gathered instead and
 * come out when Alt is released. Both tables take a new Keyboard for each row, since a key-down
 * leaves state that decides what the next message gives.
 */
#include <gtest/gtest.h>

#include "host/win32_keys/key_messages.hpp"

namespace {

using host::Held;
using host::win32::WindowsKey;
using Result = std::optional<pc::Keystroke>;

constexpr Result k(std::uint16_t word) {
    return pc::Keystroke{word};
}
constexpr Result nothing = std::nullopt;

constexpr Held none{};
constexpr Held shift{.shift = true};
constexpr Held ctrl{.ctrl = true};
constexpr Held alt{.alt = true};
constexpr Held num_lock{.num_lock = true};

// Rows that leave out the second argument mean the key without the extended bit: 0x1C is then
// Enter, and keypad Enter has to pass true.
constexpr WindowsKey key(std::uint8_t scan_code, bool is_extended = false) {
    return host::win32::windows_key_of(scan_code, is_extended);
}

// The keys of the table whose keystroke comes with the key-down, the keypad and the grey block
// told apart by the extended bit.
TEST(Win32Keyboard, GivesTheBiosKeystrokeOfKeysWithFixedForms) {
    struct Row {
        const char* name;
        WindowsKey key;
        Held held;
        Result keystroke;
    };
    const Row rows[] = {
        {"Esc", key(0x01), none, k(0x011B)},
        {"F1", key(0x3B), none, k(0x3B00)},
        {"Shift+F1", key(0x3B), shift, k(0x5400)},
        {"F12", key(0x58), none, k(0x8600)},
        {"Enter", key(0x1C), none, k(0x1C0D)},
        {"Alt+Enter", key(0x1C), alt, host::alt_enter},
        {"keypad Enter", key(0x1C, true), none, k(0xE00D)},
        {"grey Up", key(0x48, true), none, k(0x48E0)},
        {"keypad 8, Num Lock off", key(0x48), none, k(0x4800)},
        {"keypad 8, Num Lock on", key(0x48), num_lock, k(0x4838)},
        {"keypad /", key(0x35, true), none, k(0xE02F)},
        {"keypad *", key(0x37), none, k(0x372A)},
        {"Ctrl+Break", host::win32::pause_key, ctrl, pc::ctrl_break},
        {"Ctrl+PrtSc", host::win32::print_screen_key, ctrl, k(0x7200)},
        {"Ctrl+W", key(0x11), ctrl, k(0x1117)},
        {"Alt+W", key(0x11), alt, k(0x1100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::win32::Keyboard keyboard;
        EXPECT_EQ(keyboard.key_down(row.key, row.held), row.keystroke);
        // Where key_down has already answered, text that follows must not count as a second key
        // press.
        EXPECT_EQ(keyboard.character(U'x'), nothing) << "no second keystroke from WM_CHAR";
    }
}

TEST(Win32Keyboard, LoneModifiersGiveNothing) {
    host::win32::Keyboard keyboard;
    EXPECT_EQ(keyboard.key_down(key(0x2A), shift), nothing) << "Left Shift";
    EXPECT_EQ(keyboard.key_down(key(0x1D, true), ctrl), nothing) << "Right Ctrl";
    EXPECT_EQ(keyboard.key_down(key(0x38), alt), nothing) << "Left Alt";
}

// The typing keys name their position; the character is the layout's, from WM_CHAR.
TEST(Win32Keyboard, PairsTheCharacterOfWmCharWithTheKeyBeforeIt) {
    struct Row {
        const char* name;
        WindowsKey key;
        Held held;
        char32_t character;
        // The high byte comes from the key-down and the low byte from the character: 0x1061 is 10h
        // for the key in Q's place and 61h for 'a'.
        Result keystroke;
    };
    // With AltGr the Ctrl and Alt flags may be set as well, yet key_down has to wait for the
    // character instead of answering with an Alt form. The euro sign then gives nothing, while '@'
    // joins scan code 03h as 0x0340.
    const Row rows[] = {
        {"d", key(0x20), none, U'd', k(0x2064)},
        {"Shift+D", key(0x20), shift, U'D', k(0x2044)},
        {"the key of Q typing A (AZERTY)", key(0x10), none, U'a', k(0x1061)},
        {"AltGr+E typing the euro sign, outside code page 437",
         key(0x12),
         {.ctrl = true, .alt = true, .alt_gr = true},
         U'€',
         nothing},
        {"AltGr+2 typing @ (German)", key(0x03), {.alt = true, .alt_gr = true}, U'@', k(0x0340)},
        {"Space", key(0x39), none, U' ', k(0x3920)},
        {"the key beside Left Shift", key(0x56), none, U'<', k(0x563C)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::win32::Keyboard keyboard;
        EXPECT_EQ(keyboard.key_down(row.key, row.held), nothing);
        EXPECT_EQ(keyboard.character(row.character), row.keystroke);
    }
}

TEST(Win32Keyboard, EntersACharacterCodeWithAltAndTheKeypadDigits) {
    host::win32::Keyboard keyboard;
    for (const std::uint8_t digit :
         {std::uint8_t{0x50}, std::uint8_t{0x4C}, std::uint8_t{0x4F}}) {  // keypad 2, 5, 1
        EXPECT_EQ(keyboard.key_down(key(digit), alt), nothing);
    }
    // The digits 2, 5, 1 read as decimal 251, which is FBh; the scan code is 0, not that of a
    // digit key.
    EXPECT_EQ(keyboard.key_up(key(0x38)), k(0x00FB));
}

TEST(Win32Keyboard, PrintScreenAloneSavesThePicture) {
    EXPECT_TRUE(host::win32::Keyboard::prints_the_screen(host::win32::print_screen_key, none));
    EXPECT_TRUE(host::win32::Keyboard::prints_the_screen(host::win32::print_screen_key, shift));
    // With Ctrl the same key types 0x7200, so it must not count as a request to save the picture.
    EXPECT_FALSE(host::win32::Keyboard::prints_the_screen(host::win32::print_screen_key, ctrl));
    EXPECT_FALSE(host::win32::Keyboard::prints_the_screen(key(0x37), none)) << "keypad *";
}

}  // namespace
