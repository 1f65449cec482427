#include "host/window/keystroke_map.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "host/cp437.hpp"

namespace host {
namespace {

// What a key gives in one modifier state: a keystroke word, or none.
using Entry = std::optional<pc::Keystroke>;

constexpr Entry none = std::nullopt;
constexpr Entry k(std::uint16_t word) {
    return pc::Keystroke{word};
}

// A key of the typing block: without Ctrl and Alt its character comes from the user's layout
// through text input; its Ctrl and Alt forms follow the key's position.
struct TypingKey {
    SDL_Scancode key;
    std::uint8_t scan_code;
    Entry ctrl;
    Entry alt;
};

// The keystroke words follow the published BIOS tables for the 101/102-key keyboard.
constexpr TypingKey typing_keys[] = {
    {SDL_SCANCODE_GRAVE, 0x29, none, k(0x2900)},
    {SDL_SCANCODE_1, 0x02, none, k(0x7800)},
    {SDL_SCANCODE_2, 0x03, k(0x0300), k(0x7900)},
    {SDL_SCANCODE_3, 0x04, none, k(0x7A00)},
    {SDL_SCANCODE_4, 0x05, none, k(0x7B00)},
    {SDL_SCANCODE_5, 0x06, none, k(0x7C00)},
    {SDL_SCANCODE_6, 0x07, k(0x071E), k(0x7D00)},
    {SDL_SCANCODE_7, 0x08, none, k(0x7E00)},
    {SDL_SCANCODE_8, 0x09, none, k(0x7F00)},
    {SDL_SCANCODE_9, 0x0A, none, k(0x8000)},
    {SDL_SCANCODE_0, 0x0B, none, k(0x8100)},
    {SDL_SCANCODE_MINUS, 0x0C, k(0x0C1F), k(0x8200)},
    {SDL_SCANCODE_EQUALS, 0x0D, none, k(0x8300)},
    {SDL_SCANCODE_Q, 0x10, k(0x1011), k(0x1000)},
    {SDL_SCANCODE_W, 0x11, k(0x1117), k(0x1100)},
    {SDL_SCANCODE_E, 0x12, k(0x1205), k(0x1200)},
    {SDL_SCANCODE_R, 0x13, k(0x1312), k(0x1300)},
    {SDL_SCANCODE_T, 0x14, k(0x1414), k(0x1400)},
    {SDL_SCANCODE_Y, 0x15, k(0x1519), k(0x1500)},
    {SDL_SCANCODE_U, 0x16, k(0x1615), k(0x1600)},
    {SDL_SCANCODE_I, 0x17, k(0x1709), k(0x1700)},
    {SDL_SCANCODE_O, 0x18, k(0x180F), k(0x1800)},
    {SDL_SCANCODE_P, 0x19, k(0x1910), k(0x1900)},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, k(0x1A1B), k(0x1A00)},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, k(0x1B1D), k(0x1B00)},
    {SDL_SCANCODE_A, 0x1E, k(0x1E01), k(0x1E00)},
    {SDL_SCANCODE_S, 0x1F, k(0x1F13), k(0x1F00)},
    {SDL_SCANCODE_D, 0x20, k(0x2004), k(0x2000)},
    {SDL_SCANCODE_F, 0x21, k(0x2106), k(0x2100)},
    {SDL_SCANCODE_G, 0x22, k(0x2207), k(0x2200)},
    {SDL_SCANCODE_H, 0x23, k(0x2308), k(0x2300)},
    {SDL_SCANCODE_J, 0x24, k(0x240A), k(0x2400)},
    {SDL_SCANCODE_K, 0x25, k(0x250B), k(0x2500)},
    {SDL_SCANCODE_L, 0x26, k(0x260C), k(0x2600)},
    {SDL_SCANCODE_SEMICOLON, 0x27, none, k(0x2700)},
    {SDL_SCANCODE_APOSTROPHE, 0x28, none, k(0x2800)},
    {SDL_SCANCODE_BACKSLASH, 0x2B, k(0x2B1C), k(0x2B00)},
    {SDL_SCANCODE_Z, 0x2C, k(0x2C1A), k(0x2C00)},
    {SDL_SCANCODE_X, 0x2D, k(0x2D18), k(0x2D00)},
    {SDL_SCANCODE_C, 0x2E, k(0x2E03), k(0x2E00)},
    {SDL_SCANCODE_V, 0x2F, k(0x2F16), k(0x2F00)},
    {SDL_SCANCODE_B, 0x30, k(0x3002), k(0x3000)},
    {SDL_SCANCODE_N, 0x31, k(0x310E), k(0x3100)},
    {SDL_SCANCODE_M, 0x32, k(0x320D), k(0x3200)},
    {SDL_SCANCODE_COMMA, 0x33, none, k(0x3300)},
    {SDL_SCANCODE_PERIOD, 0x34, none, k(0x3400)},
    {SDL_SCANCODE_SLASH, 0x35, none, k(0x3500)},
    {SDL_SCANCODE_SPACE, 0x39, k(0x3920), k(0x3920)},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, none, none},
};

// A key whose keystrokes the BIOS fixes for every modifier state. Num Lock swaps the plain and
// shifted forms of the keypad keys that double as cursor keys.
struct FixedKey {
    SDL_Scancode key;
    Entry plain;
    Entry shift;
    Entry ctrl;
    Entry alt;
    bool follows_num_lock = false;
};

constexpr bool num_lock = true;

constexpr FixedKey fixed_keys[] = {
    {SDL_SCANCODE_ESCAPE, k(0x011B), k(0x011B), k(0x011B), k(0x0100)},
    {SDL_SCANCODE_BACKSPACE, k(0x0E08), k(0x0E08), k(0x0E7F), k(0x0E00)},
    {SDL_SCANCODE_TAB, k(0x0F09), k(0x0F00), k(0x9400), k(0xA500)},
    {SDL_SCANCODE_RETURN, k(0x1C0D), k(0x1C0D), k(0x1C0A), alt_enter},
    {SDL_SCANCODE_F1, k(0x3B00), k(0x5400), k(0x5E00), k(0x6800)},
    {SDL_SCANCODE_F2, k(0x3C00), k(0x5500), k(0x5F00), k(0x6900)},
    {SDL_SCANCODE_F3, k(0x3D00), k(0x5600), k(0x6000), k(0x6A00)},
    {SDL_SCANCODE_F4, k(0x3E00), k(0x5700), k(0x6100), k(0x6B00)},
    {SDL_SCANCODE_F5, k(0x3F00), k(0x5800), k(0x6200), k(0x6C00)},
    {SDL_SCANCODE_F6, k(0x4000), k(0x5900), k(0x6300), k(0x6D00)},
    {SDL_SCANCODE_F7, k(0x4100), k(0x5A00), k(0x6400), k(0x6E00)},
    {SDL_SCANCODE_F8, k(0x4200), k(0x5B00), k(0x6500), k(0x6F00)},
    {SDL_SCANCODE_F9, k(0x4300), k(0x5C00), k(0x6600), k(0x7000)},
    {SDL_SCANCODE_F10, k(0x4400), k(0x5D00), k(0x6700), k(0x7100)},
    {SDL_SCANCODE_F11, k(0x8500), k(0x8700), k(0x8900), k(0x8B00)},
    {SDL_SCANCODE_F12, k(0x8600), k(0x8800), k(0x8A00), k(0x8C00)},
    {SDL_SCANCODE_PRINTSCREEN, none, none, k(0x7200), none},
    {SDL_SCANCODE_PAUSE, none, none, pc::ctrl_break, none},
    // The separate cursor block.
    {SDL_SCANCODE_INSERT, k(0x52E0), k(0x52E0), k(0x92E0), k(0xA200)},
    {SDL_SCANCODE_HOME, k(0x47E0), k(0x47E0), k(0x77E0), k(0x9700)},
    {SDL_SCANCODE_PAGEUP, k(0x49E0), k(0x49E0), k(0x84E0), k(0x9900)},
    {SDL_SCANCODE_DELETE, k(0x53E0), k(0x53E0), k(0x93E0), k(0xA300)},
    {SDL_SCANCODE_END, k(0x4FE0), k(0x4FE0), k(0x75E0), k(0x9F00)},
    {SDL_SCANCODE_PAGEDOWN, k(0x51E0), k(0x51E0), k(0x76E0), k(0xA100)},
    {SDL_SCANCODE_UP, k(0x48E0), k(0x48E0), k(0x8DE0), k(0x9800)},
    {SDL_SCANCODE_LEFT, k(0x4BE0), k(0x4BE0), k(0x73E0), k(0x9B00)},
    {SDL_SCANCODE_DOWN, k(0x50E0), k(0x50E0), k(0x91E0), k(0xA000)},
    {SDL_SCANCODE_RIGHT, k(0x4DE0), k(0x4DE0), k(0x74E0), k(0x9D00)},
    // The keypad; Alt with its digits enters a character code instead.
    {SDL_SCANCODE_KP_DIVIDE, k(0xE02F), k(0xE02F), k(0x9500), k(0xA400)},
    {SDL_SCANCODE_KP_MULTIPLY, k(0x372A), k(0x372A), k(0x9600), k(0x3700)},
    {SDL_SCANCODE_KP_MINUS, k(0x4A2D), k(0x4A2D), k(0x8E00), k(0x4A00)},
    {SDL_SCANCODE_KP_PLUS, k(0x4E2B), k(0x4E2B), k(0x9000), k(0x4E00)},
    {SDL_SCANCODE_KP_ENTER, k(0xE00D), k(0xE00D), k(0xE00A), k(0xA600)},
    {SDL_SCANCODE_KP_7, k(0x4700), k(0x4737), k(0x7700), none, num_lock},
    {SDL_SCANCODE_KP_8, k(0x4800), k(0x4838), k(0x8D00), none, num_lock},
    {SDL_SCANCODE_KP_9, k(0x4900), k(0x4939), k(0x8400), none, num_lock},
    {SDL_SCANCODE_KP_4, k(0x4B00), k(0x4B34), k(0x7300), none, num_lock},
    {SDL_SCANCODE_KP_5, k(0x4C00), k(0x4C35), k(0x8F00), none, num_lock},
    {SDL_SCANCODE_KP_6, k(0x4D00), k(0x4D36), k(0x7400), none, num_lock},
    {SDL_SCANCODE_KP_1, k(0x4F00), k(0x4F31), k(0x7500), none, num_lock},
    {SDL_SCANCODE_KP_2, k(0x5000), k(0x5032), k(0x9100), none, num_lock},
    {SDL_SCANCODE_KP_3, k(0x5100), k(0x5133), k(0x7600), none, num_lock},
    {SDL_SCANCODE_KP_0, k(0x5200), k(0x5230), k(0x9200), none, num_lock},
    {SDL_SCANCODE_KP_PERIOD, k(0x5300), k(0x532E), k(0x9300), none, num_lock},
};

// The keypad keys in the order of the digits they carry.
constexpr SDL_Scancode keypad_digit_keys[] = {
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
};

// The modifier state as the BIOS sees it. AltGr, which SDL reports as Right Alt or Mode, is an
// Alt for the keys with fixed keystrokes but selects the layout's character on a typing key.
struct Held {
    bool shift;
    bool ctrl;
    bool alt;
    bool alt_gr;
    bool num_lock;
};

constexpr Held held_of(Uint16 modifiers) {
    const auto is_held = [modifiers](int mask) { return (modifiers & mask) != 0; };
    return {
        .shift = is_held(KMOD_SHIFT),
        .ctrl = is_held(KMOD_CTRL),
        .alt = is_held(KMOD_ALT | KMOD_MODE),
        .alt_gr = is_held(KMOD_RALT | KMOD_MODE),
        .num_lock = is_held(KMOD_NUM),
    };
}

template <typename Row, std::size_t size>
constexpr const Row* find_row(const Row (&rows)[size], SDL_Scancode key) {
    const Row* row = std::ranges::find(rows, key, &Row::key);
    return row == std::end(rows) ? nullptr : row;
}

std::optional<int> keypad_digit(SDL_Scancode key) {
    const auto* found = std::ranges::find(keypad_digit_keys, key);
    if (found == std::end(keypad_digit_keys)) {
        return std::nullopt;
    }
    return static_cast<int>(found - std::begin(keypad_digit_keys));
}

// What a key press of the table gives before any text input: either its keystroke (or none),
// or the scan code that the character of the following text input joins.
struct Press {
    Entry keystroke;
    std::optional<std::uint8_t> text_scan_code;
};

Press press_of(const TypingKey& row, Held held) {
    if (held.alt_gr || !(held.alt || held.ctrl)) {
        return {.keystroke = none, .text_scan_code = row.scan_code};
    }
    return {.keystroke = held.alt ? row.alt : row.ctrl, .text_scan_code = std::nullopt};
}

Entry keystroke_of(const FixedKey& row, Held held) {
    if (held.alt) {
        return row.alt;
    }
    if (held.ctrl) {
        return row.ctrl;
    }
    const bool is_shifted = held.shift != (row.follows_num_lock && held.num_lock);
    return is_shifted ? row.shift : row.plain;
}

Press press_of(const FixedKey& row, Held held) {
    return {.keystroke = keystroke_of(row, held), .text_scan_code = std::nullopt};
}

// The press of `key`; none for a key the BIOS knows no keystroke for, such as a lone modifier.
std::optional<Press> press_of(SDL_Scancode key, Held held) {
    if (const TypingKey* row = find_row(typing_keys, key)) {
        return press_of(*row, held);
    }
    if (const FixedKey* row = find_row(fixed_keys, key)) {
        return press_of(*row, held);
    }
    return std::nullopt;
}

bool is_alt_key(SDL_Scancode key) {
    return key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT;
}

}  // namespace

std::optional<pc::Keystroke> WindowKeyboard::key_down(SDL_Scancode key, Uint16 modifiers) {
    const Held held = held_of(modifiers);
    // Alt with a keypad digit adds the digit to the character code being entered.
    if (const std::optional<int> digit = keypad_digit(key); digit && held.alt) {
        alt_code_ = static_cast<std::uint8_t>(alt_code_ * 10 + *digit);
        text_scan_code_ = std::nullopt;
        return std::nullopt;
    }
    const std::optional<Press> press = press_of(key, held);
    if (!press) {
        // Text after a key the BIOS does not know has no key of its own.
        text_scan_code_ = 0;
        return std::nullopt;
    }
    alt_code_ = 0;
    text_scan_code_ = press->text_scan_code;
    return press->keystroke;
}

std::optional<pc::Keystroke> WindowKeyboard::text_input(char32_t character) {
    const std::optional<std::uint8_t> scan_code = std::exchange(text_scan_code_, 0);
    const std::optional<std::uint8_t> character_code = cp437_from_unicode(character);
    if (!scan_code || !character_code) {
        return std::nullopt;
    }
    return pc::Keystroke::of(*scan_code, *character_code);
}

std::optional<pc::Keystroke> WindowKeyboard::key_up(SDL_Scancode key) {
    text_scan_code_ = 0;
    if (!is_alt_key(key) || alt_code_ == 0) {
        return std::nullopt;
    }
    return pc::Keystroke::of(0, std::exchange(alt_code_, 0));
}

}  // namespace host
