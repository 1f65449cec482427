#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "pc/keystroke.hpp"

// The keystroke words a PC BIOS delivers for the keys of a 101/102-key keyboard, as the published
// keystroke tables give them, named by the PC key; the device translators map onto these.
namespace host::bios {

// What a key gives in one modifier state: a keystroke word, or none when the BIOS ignores it.
using Form = std::optional<pc::Keystroke>;

inline constexpr Form none = std::nullopt;

// The keystroke of a word written out, to keep the tables short.
constexpr Form word(std::uint16_t value) {
    return pc::Keystroke{value};
}

// A key whose keystrokes the BIOS fixes for every modifier state. Num Lock swaps the plain and
// shifted forms of the keypad keys that double as cursor keys.
struct KeyForms {
    Form plain;
    Form shift;
    Form ctrl;
    Form alt;
    bool follows_num_lock = false;
};

inline constexpr bool num_lock = true;

// Plain, Shift, Ctrl and Alt forms.
inline constexpr KeyForms escape{word(0x011B), word(0x011B), word(0x011B), word(0x0100)};
inline constexpr KeyForms backspace{word(0x0E08), word(0x0E08), word(0x0E7F), word(0x0E00)};
inline constexpr KeyForms tab{word(0x0F09), word(0x0F00), word(0x9400), word(0xA500)};
inline constexpr KeyForms enter{word(0x1C0D), word(0x1C0D), word(0x1C0A), word(0x1C00)};

inline constexpr KeyForms f1{word(0x3B00), word(0x5400), word(0x5E00), word(0x6800)};
inline constexpr KeyForms f2{word(0x3C00), word(0x5500), word(0x5F00), word(0x6900)};
inline constexpr KeyForms f3{word(0x3D00), word(0x5600), word(0x6000), word(0x6A00)};
inline constexpr KeyForms f4{word(0x3E00), word(0x5700), word(0x6100), word(0x6B00)};
inline constexpr KeyForms f5{word(0x3F00), word(0x5800), word(0x6200), word(0x6C00)};
inline constexpr KeyForms f6{word(0x4000), word(0x5900), word(0x6300), word(0x6D00)};
inline constexpr KeyForms f7{word(0x4100), word(0x5A00), word(0x6400), word(0x6E00)};
inline constexpr KeyForms f8{word(0x4200), word(0x5B00), word(0x6500), word(0x6F00)};
inline constexpr KeyForms f9{word(0x4300), word(0x5C00), word(0x6600), word(0x7000)};
inline constexpr KeyForms f10{word(0x4400), word(0x5D00), word(0x6700), word(0x7100)};
inline constexpr KeyForms f11{word(0x8500), word(0x8700), word(0x8900), word(0x8B00)};
inline constexpr KeyForms f12{word(0x8600), word(0x8800), word(0x8A00), word(0x8C00)};

inline constexpr KeyForms print_screen{none, none, word(0x7200), none};
inline constexpr KeyForms pause{none, none, pc::ctrl_break, none};

// The grey cursor block, whose keys have character code E0h.
inline constexpr KeyForms insert{word(0x52E0), word(0x52E0), word(0x92E0), word(0xA200)};
inline constexpr KeyForms del{word(0x53E0), word(0x53E0), word(0x93E0), word(0xA300)};
inline constexpr KeyForms home{word(0x47E0), word(0x47E0), word(0x77E0), word(0x9700)};
inline constexpr KeyForms end{word(0x4FE0), word(0x4FE0), word(0x75E0), word(0x9F00)};
inline constexpr KeyForms page_up{word(0x49E0), word(0x49E0), word(0x84E0), word(0x9900)};
inline constexpr KeyForms page_down{word(0x51E0), word(0x51E0), word(0x76E0), word(0xA100)};
inline constexpr KeyForms up{word(0x48E0), word(0x48E0), word(0x8DE0), word(0x9800)};
inline constexpr KeyForms down{word(0x50E0), word(0x50E0), word(0x91E0), word(0xA000)};
inline constexpr KeyForms left{word(0x4BE0), word(0x4BE0), word(0x73E0), word(0x9B00)};
inline constexpr KeyForms right{word(0x4DE0), word(0x4DE0), word(0x74E0), word(0x9D00)};

// The keypad; Alt with its digits enters a character code instead.
inline constexpr KeyForms keypad_divide{word(0xE02F), word(0xE02F), word(0x9500), word(0xA400)};
inline constexpr KeyForms keypad_multiply{word(0x372A), word(0x372A), word(0x9600), word(0x3700)};
inline constexpr KeyForms keypad_minus{word(0x4A2D), word(0x4A2D), word(0x8E00), word(0x4A00)};
inline constexpr KeyForms keypad_plus{word(0x4E2B), word(0x4E2B), word(0x9000), word(0x4E00)};
inline constexpr KeyForms keypad_enter{word(0xE00D), word(0xE00D), word(0xE00A), word(0xA600)};
inline constexpr KeyForms keypad_7{word(0x4700), word(0x4737), word(0x7700), none, num_lock};
inline constexpr KeyForms keypad_8{word(0x4800), word(0x4838), word(0x8D00), none, num_lock};
inline constexpr KeyForms keypad_9{word(0x4900), word(0x4939), word(0x8400), none, num_lock};
inline constexpr KeyForms keypad_4{word(0x4B00), word(0x4B34), word(0x7300), none, num_lock};
inline constexpr KeyForms keypad_5{word(0x4C00), word(0x4C35), word(0x8F00), none, num_lock};
inline constexpr KeyForms keypad_6{word(0x4D00), word(0x4D36), word(0x7400), none, num_lock};
inline constexpr KeyForms keypad_1{word(0x4F00), word(0x4F31), word(0x7500), none, num_lock};
inline constexpr KeyForms keypad_2{word(0x5000), word(0x5032), word(0x9100), none, num_lock};
inline constexpr KeyForms keypad_3{word(0x5100), word(0x5133), word(0x7600), none, num_lock};
inline constexpr KeyForms keypad_0{word(0x5200), word(0x5230), word(0x9200), none, num_lock};
inline constexpr KeyForms keypad_period{word(0x5300), word(0x532E), word(0x9300), none, num_lock};

// A key of the typing area, named by the character it types unshifted on a US keyboard, with the
// character Shift gives it there. Alone and with Shift it types the layout's character with its
// scan code; Ctrl and Alt give the keystrokes of its position.
struct TypingKey {
    char character;
    char shifted;
    std::uint8_t scan_code;
    Form ctrl;
    Form alt;
};

inline constexpr TypingKey typing_keys[] = {
    {'`', '~', 0x29, none, word(0x2900)},
    {'1', '!', 0x02, none, word(0x7800)},
    {'2', '@', 0x03, word(0x0300), word(0x7900)},
    {'3', '#', 0x04, none, word(0x7A00)},
    {'4', '$', 0x05, none, word(0x7B00)},
    {'5', '%', 0x06, none, word(0x7C00)},
    {'6', '^', 0x07, word(0x071E), word(0x7D00)},
    {'7', '&', 0x08, none, word(0x7E00)},
    {'8', '*', 0x09, none, word(0x7F00)},
    {'9', '(', 0x0A, none, word(0x8000)},
    {'0', ')', 0x0B, none, word(0x8100)},
    {'-', '_', 0x0C, word(0x0C1F), word(0x8200)},
    {'=', '+', 0x0D, none, word(0x8300)},
    {'q', 'Q', 0x10, word(0x1011), word(0x1000)},
    {'w', 'W', 0x11, word(0x1117), word(0x1100)},
    {'e', 'E', 0x12, word(0x1205), word(0x1200)},
    {'r', 'R', 0x13, word(0x1312), word(0x1300)},
    {'t', 'T', 0x14, word(0x1414), word(0x1400)},
    {'y', 'Y', 0x15, word(0x1519), word(0x1500)},
    {'u', 'U', 0x16, word(0x1615), word(0x1600)},
    {'i', 'I', 0x17, word(0x1709), word(0x1700)},
    {'o', 'O', 0x18, word(0x180F), word(0x1800)},
    {'p', 'P', 0x19, word(0x1910), word(0x1900)},
    {'[', '{', 0x1A, word(0x1A1B), word(0x1A00)},
    {']', '}', 0x1B, word(0x1B1D), word(0x1B00)},
    {'a', 'A', 0x1E, word(0x1E01), word(0x1E00)},
    {'s', 'S', 0x1F, word(0x1F13), word(0x1F00)},
    {'d', 'D', 0x20, word(0x2004), word(0x2000)},
    {'f', 'F', 0x21, word(0x2106), word(0x2100)},
    {'g', 'G', 0x22, word(0x2207), word(0x2200)},
    {'h', 'H', 0x23, word(0x2308), word(0x2300)},
    {'j', 'J', 0x24, word(0x240A), word(0x2400)},
    {'k', 'K', 0x25, word(0x250B), word(0x2500)},
    {'l', 'L', 0x26, word(0x260C), word(0x2600)},
    {';', ':', 0x27, none, word(0x2700)},
    {'\'', '"', 0x28, none, word(0x2800)},
    {'\\', '|', 0x2B, word(0x2B1C), word(0x2B00)},
    {'z', 'Z', 0x2C, word(0x2C1A), word(0x2C00)},
    {'x', 'X', 0x2D, word(0x2D18), word(0x2D00)},
    {'c', 'C', 0x2E, word(0x2E03), word(0x2E00)},
    {'v', 'V', 0x2F, word(0x2F16), word(0x2F00)},
    {'b', 'B', 0x30, word(0x3002), word(0x3000)},
    {'n', 'N', 0x31, word(0x310E), word(0x3100)},
    {'m', 'M', 0x32, word(0x320D), word(0x3200)},
    {',', '<', 0x33, none, word(0x3300)},
    {'.', '>', 0x34, none, word(0x3400)},
    {'/', '?', 0x35, none, word(0x3500)},
    {' ', ' ', 0x39, word(0x3920), word(0x3920)},  // Space types a space even with Ctrl or Alt
};

// The key left of Z that the 102-key keyboard adds: no US character, no Ctrl or Alt form.
inline constexpr TypingKey key_102nd{'\0', '\0', 0x56, none, none};

// The typing key that types `character` unshifted on a US keyboard; any other character fails
// to compile.
consteval const TypingKey& typing_key(char character) {
    for (const TypingKey& key : typing_keys) {
        if (key.character == character) {
            return key;
        }
    }
    throw std::invalid_argument("no typing key types this character");
}

// No two typing keys type the same character, as `typing_key` finds a key by it, and no two have
// the same scan code, the 102nd key's among them.
static_assert(
    [] {
        for (const TypingKey& key : typing_keys) {
            int same_character = 0;
            int same_scan_code = key_102nd.scan_code == key.scan_code ? 1 : 0;
            for (const TypingKey& other : typing_keys) {
                same_character += other.character == key.character ? 1 : 0;
                same_scan_code += other.scan_code == key.scan_code ? 1 : 0;
            }
            if (same_character != 1 || same_scan_code != 1) {
                return false;
            }
        }
        return true;
    }(),
    "two typing keys type the same character or have the same scan code");

}  // namespace host::bios
