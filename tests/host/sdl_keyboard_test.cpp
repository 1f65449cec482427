/*
 * Checks the window's keyboard by comparison: the same press goes through it, as an SDL scancode
 * with SDL's modifier bits, and through a PcKeyboard, as the PC key with its held modifiers, and
 * both must give the same keystrokes. So the two mapping tests prove the translation from SDL
 * without spelling out a code for each key. The remaining tests name their results: lone
 * modifiers, text without a key, character codes entered with Alt and the keypad, and presses that
 * ask a command of the window. The order of key down, text input and key up matters, as the
 * keyboard keeps state between them.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "host/sdl_window/keyboard.hpp"
#include "support/pc_keys.hpp"

namespace {

using namespace pc_keys;

// What a press gives: the key-down's keystroke and that of the text input after it.
struct Given {
    Result down;
    Result text;
    // Compares both keystrokes at once, so one that comes at the wrong step of the two is a
    // mismatch as well.
    friend bool operator==(const Given&, const Given&) = default;
};

// A new keyboard for each press, so nothing from an earlier one shows in the result. The key down
// goes before the text input, as SDL sends them, and can decide what becomes of that text.
Given given_by_window(SDL_Scancode key, Uint16 modifiers, char32_t character) {
    host::sdl_window::Keyboard keyboard;
    const Result down = keyboard.key_down(key, modifiers);
    return {down, keyboard.text_input(character)};
}

// The same two steps on the keyboard that the window's is measured against, which takes the held
// modifiers directly rather than as SDL's bits.
Given given_by_pc_keyboard(host::PcKey key, host::Held held, char32_t character) {
    host::PcKeyboard keyboard;
    const Result down = keyboard.key_down(key, held);
    return {down, keyboard.text_input(character)};
}

// Modifier states that tell every key's forms apart, as SDL and as the BIOS sees them.
struct Modifiers {
    Uint16 sdl;
    host::Held held;
};
// One modifier at a time, so that a mismatch points at the one to blame.
constexpr Modifiers probe_modifiers[] = {
    {KMOD_NONE, {}},
    {KMOD_LSHIFT, {.shift = true}},
    {KMOD_LCTRL, {.ctrl = true}},
    {KMOD_LALT, {.alt = true}},
    {KMOD_NUM, {.num_lock = true}},
};

// Each SDL key is the PC key at its position.
TEST(SdlKeyboard, MapsEachScancodeToThePcKeyAtItsPosition) {
    struct Row {
        const char* name;
        SDL_Scancode key;
        host::PcKey pc_key;
    };
    // A scancode names a position and not what the user's layout puts there, so W is the key that
    // types w on a US keyboard. The last row's empty PcKey is for a key without a counterpart.
    const Row rows[] = {
        {"F1", SDL_SCANCODE_F1, fixed(bios::f1)},
        {"F10", SDL_SCANCODE_F10, fixed(bios::f10)},
        {"F11", SDL_SCANCODE_F11, fixed(bios::f11)},
        {"F12", SDL_SCANCODE_F12, fixed(bios::f12)},
        {"Enter", SDL_SCANCODE_RETURN, fixed(bios::enter)},
        {"Esc", SDL_SCANCODE_ESCAPE, fixed(bios::escape)},
        {"Backspace", SDL_SCANCODE_BACKSPACE, fixed(bios::backspace)},
        {"Tab", SDL_SCANCODE_TAB, fixed(bios::tab)},
        {"grey Up", SDL_SCANCODE_UP, fixed(bios::up)},
        {"grey Home", SDL_SCANCODE_HOME, fixed(bios::home)},
        {"grey Del", SDL_SCANCODE_DELETE, fixed(bios::del)},
        {"grey PgDn", SDL_SCANCODE_PAGEDOWN, fixed(bios::page_down)},
        {"keypad 8", SDL_SCANCODE_KP_8, fixed(bios::keypad_8)},
        {"keypad 5", SDL_SCANCODE_KP_5, fixed(bios::keypad_5)},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, fixed(bios::keypad_period)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, fixed(bios::keypad_enter)},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, fixed(bios::keypad_divide)},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, fixed(bios::keypad_multiply)},
        {"keypad -", SDL_SCANCODE_KP_MINUS, fixed(bios::keypad_minus)},
        {"keypad +", SDL_SCANCODE_KP_PLUS, fixed(bios::keypad_plus)},
        {"Pause", SDL_SCANCODE_PAUSE, fixed(bios::pause)},
        {"PrtSc", SDL_SCANCODE_PRINTSCREEN, fixed(bios::print_screen)},
        {"W", SDL_SCANCODE_W, typing('w')},
        {"A", SDL_SCANCODE_A, typing('a')},
        {"C", SDL_SCANCODE_C, typing('c')},
        {"E", SDL_SCANCODE_E, typing('e')},
        {"M", SDL_SCANCODE_M, typing('m')},
        {"Q", SDL_SCANCODE_Q, typing('q')},
        {"Z", SDL_SCANCODE_Z, typing('z')},
        {"1", SDL_SCANCODE_1, typing('1')},
        {"2", SDL_SCANCODE_2, typing('2')},
        {"6", SDL_SCANCODE_6, typing('6')},
        {"0", SDL_SCANCODE_0, typing('0')},
        {"-", SDL_SCANCODE_MINUS, typing('-')},
        {"=", SDL_SCANCODE_EQUALS, typing('=')},
        {"[", SDL_SCANCODE_LEFTBRACKET, typing('[')},
        {"]", SDL_SCANCODE_RIGHTBRACKET, typing(']')},
        {"\\", SDL_SCANCODE_BACKSLASH, typing('\\')},
        {";", SDL_SCANCODE_SEMICOLON, typing(';')},
        {"/", SDL_SCANCODE_SLASH, typing('/')},
        {"Space", SDL_SCANCODE_SPACE, typing(' ')},
        {"key left of Z", SDL_SCANCODE_NONUSBACKSLASH, {.typing = &bios::key_102nd}},
        {"Windows key, which the PC keyboard lacks", SDL_SCANCODE_LGUI, {}},
    };
    for (const Row& row : rows) {
        // Two keys may agree in one modifier state and differ in another, so a wrong mapping could
        // hide if a key were tried in just one: the keypad's 8, for example, is a digit or an
        // arrow depending on Num Lock.
        for (const Modifiers& modifiers : probe_modifiers) {
            SCOPED_TRACE(testing::Message() << row.name << " with SDL modifiers " << modifiers.sdl);
            // Both sides get the same 'x', even after a key that types something else, so a
            // difference comes from the key or the modifiers and not from the text.
            EXPECT_EQ(given_by_window(row.key, modifiers.sdl, U'x'),
                      given_by_pc_keyboard(row.pc_key, modifiers.held, U'x'));
        }
    }
}

// SDL's modifier state is what the BIOS sees: AltGr comes as Right Alt or Mode, Caps Lock is
// left to the layout's character.
TEST(SdlKeyboard, MapsTheModifierStateToTheHeldModifiers) {
    struct Row {
        const char* name;
        Uint16 modifiers;
        host::Held held;
    };
    // Right Alt and Mode each count as Alt and AltGr together, while left Alt is Alt alone. So
    // Ctrl+Left Alt stays without AltGr, although Ctrl+Right Alt has it.
    const Row rows[] = {
        {"none", KMOD_NONE, {}},
        {"Num Lock", KMOD_NUM, {.num_lock = true}},
        {"left Shift", KMOD_LSHIFT, {.shift = true}},
        {"right Shift", KMOD_RSHIFT, {.shift = true}},
        {"left Ctrl", KMOD_LCTRL, {.ctrl = true}},
        {"right Ctrl", KMOD_RCTRL, {.ctrl = true}},
        {"left Alt", KMOD_LALT, {.alt = true}},
        {"AltGr reported as Right Alt", KMOD_RALT, {.alt = true, .alt_gr = true}},
        {"AltGr reported as Mode", KMOD_MODE, {.alt = true, .alt_gr = true}},
        {"AltGr reported as Ctrl+Right Alt",
         KMOD_LCTRL | KMOD_RALT,
         {.ctrl = true, .alt = true, .alt_gr = true}},
        {"Ctrl+Left Alt", KMOD_LCTRL | KMOD_LALT, {.ctrl = true, .alt = true}},
        {"Caps Lock", KMOD_CAPS, {}},
        {"Ctrl with Caps Lock", KMOD_LCTRL | KMOD_CAPS, {.ctrl = true}},
        {"Shift with Num Lock", KMOD_LSHIFT | KMOD_NUM, {.shift = true, .num_lock = true}},
    };
    // Keys whose keystrokes tell Shift, Ctrl, Alt, AltGr and Num Lock apart.
    const std::pair<SDL_Scancode, host::PcKey> probes[] = {
        {SDL_SCANCODE_F1, fixed(bios::f1)},
        {SDL_SCANCODE_KP_8, fixed(bios::keypad_8)},
        {SDL_SCANCODE_Q, typing('q')},
    };
    for (const Row& row : rows) {
        for (const auto& [key, pc_key] : probes) {
            SCOPED_TRACE(testing::Message() << row.name << ", key " << key);
            // '@' is what AltGr+Q types on a German keyboard, so with the Q probe this is a
            // character that really needs AltGr.
            EXPECT_EQ(given_by_window(key, row.modifiers, U'@'),
                      given_by_pc_keyboard(pc_key, row.held, U'@'));
        }
    }
}

TEST(SdlKeyboard, LoneModifiersGiveNothing) {
    const SDL_Scancode modifiers[] = {
        SDL_SCANCODE_LSHIFT,   SDL_SCANCODE_RCTRL,        SDL_SCANCODE_LALT, SDL_SCANCODE_RALT,
        SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_LGUI,
    };
    for (const SDL_Scancode key : modifiers) {
        SCOPED_TRACE(key);
        host::sdl_window::Keyboard keyboard;
        EXPECT_EQ(keyboard.key_down(key, KMOD_NONE), nothing);
        // The release is checked too, since letting go of Alt can enter a character code; without
        // digits it must enter none.
        EXPECT_EQ(keyboard.key_up(key), nothing);
    }
}

TEST(SdlKeyboard, PassesTextInputOnWithoutAKeyDown) {
    host::sdl_window::Keyboard keyboard;
    // The letter is 0x81 in code page 437. The high byte, where a key's scan code would stand, is
    // 0, as the text came without a key.
    EXPECT_EQ(keyboard.text_input(U'\u00FC'), k(0x0081));
}

// Types the keypad digits of `digits` with Alt held, then releases that Alt.
Result type_with_alt(host::sdl_window::Keyboard& keyboard, SDL_Scancode alt, Uint16 modifiers,
                     std::string_view digits) {
    // A table, as SDL numbers keypad 0 after keypad 9: counting on from SDL_SCANCODE_KP_0 would
    // give other keys.
    constexpr SDL_Scancode keypad[] = {
        SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
        SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    };
    EXPECT_EQ(keyboard.key_down(alt, modifiers), nothing);
    for (const char digit : digits) {
        // Takes the digits 0 to 9 alone; another character would index outside the table.
        const SDL_Scancode key = keypad[digit - '0'];
        EXPECT_EQ(keyboard.key_down(key, modifiers), nothing);
        // The digit's own text is swallowed, or it would be typed beside the character that the
        // code stands for.
        EXPECT_EQ(keyboard.text_input(static_cast<char32_t>(digit)), nothing);
        EXPECT_EQ(keyboard.key_up(key), nothing);
    }
    // The code gathers silently while Alt is held, and this release gives the character.
    return keyboard.key_up(alt);
}

TEST(SdlKeyboard, EntersACharacterCodeWithEitherAltAndTheKeypadDigits) {
    struct Row {
        const char* name;
        SDL_Scancode alt;
        Uint16 modifiers;
    };
    const Row rows[] = {
        {"left Alt", SDL_SCANCODE_LALT, KMOD_LALT},
        {"left Alt with Num Lock on", SDL_SCANCODE_LALT, KMOD_LALT | KMOD_NUM},
        {"right Alt", SDL_SCANCODE_RALT, KMOD_RALT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One keyboard for both codes, so the second shows that the first one's digits are
        // forgotten: 253 is 0xFD, while carried on from 0x15, which is 21, it would be 21253
        // modulo 256 = 5.
        host::sdl_window::Keyboard keyboard;
        // The ten digits use each keypad key once, and a leading 0 adds nothing to the number.
        EXPECT_EQ(type_with_alt(keyboard, row.alt, row.modifiers, "0123456789"),
                  k(0x0015));  // 123456789 modulo 256
        EXPECT_EQ(type_with_alt(keyboard, row.alt, row.modifiers, "253"), k(0x00FD));
    }
}

}  // namespace

// The commands that key presses asked of a window.
struct AskedCommands : host::sdl_window::WindowCommands {
    // Counts rather than flags, so that a command asked for twice is noticed.
    int saves = 0;
    int switches = 0;
    void save_picture() override { ++saves; }
    void switch_full_screen() override { ++switches; }
};

// Print Screen and Alt+Enter ask their command of the window once however long they are held;
// every other press, and each of its repeats, is a keystroke.
TEST(SdlKeyboard, PressesInAWindowAskItsCommandsOnceOrAreKeystrokes) {
    struct Row {
        const char* name;
        SDL_Scancode key;
        Uint16 modifiers;
        // The totals after the first press and its repeats, not the figures for each event.
        int saves;
        int switches;
        Result keystroke;
    };
    // A keystroke has the scan code in its high byte and the character in its low one: Enter is
    // 0x1C with 0x0D, a carriage return, and Ctrl+A is 0x1E with 1. Ctrl+Print Screen has no
    // character, so its low byte is 0, and unlike Print Screen with Shift it asks nothing of the
    // window.
    const Row rows[] = {
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, 1, 0, nothing},
        {"Shift+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT, 1, 0, nothing},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, 0, 1, nothing},
        {"right Alt+Enter", SDL_SCANCODE_RETURN, KMOD_RALT, 0, 1, nothing},
        {"Ctrl+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL, 0, 0, k(0x7200)},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0, 0, k(0x1C0D)},
        {"Ctrl+A", SDL_SCANCODE_A, KMOD_LCTRL, 0, 0, k(0x1E01)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::sdl_window::Keyboard keyboard;
        AskedCommands window;
        host::KeystrokeQueue keys;
        // The first press and two repeats, as they come while a key is held. If repeats asked
        // again, a count would be 3 and not 1.
        for (const bool is_repeat : {false, true, true}) {
            keyboard.press_in_window(row.key, row.modifiers, is_repeat, window, keys);
            // Popped after each event, so a repeat must bring a keystroke of its own; where the
            // press was a command, the queue is empty and gives `nothing`.
            EXPECT_EQ(keys.pop(), row.keystroke);
        }
        EXPECT_TRUE(keys.is_empty());
        EXPECT_EQ(window.saves, row.saves);
        EXPECT_EQ(window.switches, row.switches);
    }
}
