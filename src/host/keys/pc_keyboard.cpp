#include "host/keys/pc_keyboard.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "host/keys/cp437.hpp"

namespace host {
namespace {

// The keypad keys in the order of the digits they carry.
constexpr const bios::KeyForms* keypad_digit_keys[] = {
    &bios::keypad_0, &bios::keypad_1, &bios::keypad_2, &bios::keypad_3, &bios::keypad_4,
    &bios::keypad_5, &bios::keypad_6, &bios::keypad_7, &bios::keypad_8, &bios::keypad_9,
};
// Each stands at its digit's index: with Num Lock on it types that digit.
static_assert(
    [] {
        for (std::size_t digit = 0; digit < std::size(keypad_digit_keys); ++digit) {
            if (keypad_digit_keys[digit]->shift->character_code() != '0' + digit) {
                return false;
            }
        }
        return std::size(keypad_digit_keys) == 10;
    }(),
    "keypad_digit_keys holds the keypad's digit keys, each at its digit's index");

std::optional<int> keypad_digit(PcKey key) {
    const auto* found =
        std::find(std::begin(keypad_digit_keys), std::end(keypad_digit_keys), key.fixed);
    if (found == std::end(keypad_digit_keys)) {
        return std::nullopt;
    }
    return static_cast<int>(found - std::begin(keypad_digit_keys));
}

// What a key press gives before any text input: either its keystroke (or none), or the scan
// code that the character of the following text input joins.
struct Press {
    bios::Form keystroke;
    std::optional<std::uint8_t> text_scan_code;
};

Press press_of(const bios::TypingKey& key, Held held) {
    if (held.alt_gr || !(held.alt || held.ctrl)) {
        return {.keystroke = bios::none, .text_scan_code = key.scan_code};
    }
    return {.keystroke = held.alt ? key.alt : key.ctrl, .text_scan_code = std::nullopt};
}

bios::Form keystroke_of(const bios::KeyForms& key, Held held) {
    if (held.alt) {
        return key.alt;
    }
    if (held.ctrl) {
        return key.ctrl;
    }
    const bool is_shifted = held.shift != (key.follows_num_lock && held.num_lock);
    return is_shifted ? key.shift : key.plain;
}

// The press of `key`; none for a key the BIOS knows no keystroke for, such as a lone modifier.
std::optional<Press> press_of(PcKey key, Held held) {
    if (key.typing) {
        return press_of(*key.typing, held);
    }
    if (key.fixed) {
        return Press{.keystroke = keystroke_of(*key.fixed, held), .text_scan_code = std::nullopt};
    }
    return std::nullopt;
}

}  // namespace

std::optional<pc::Keystroke> PcKeyboard::key_down(PcKey key, Held held) {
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

std::optional<pc::Keystroke> PcKeyboard::text_input(char32_t character) {
    const std::optional<std::uint8_t> scan_code = std::exchange(text_scan_code_, 0);
    const std::optional<std::uint8_t> character_code = cp437_from_unicode(character);
    if (!scan_code || !character_code) {
        return std::nullopt;
    }
    return pc::Keystroke::of(*scan_code, *character_code);
}

std::optional<pc::Keystroke> PcKeyboard::key_up(PcKey key) {
    text_scan_code_ = 0;
    if (!key.is_alt || alt_code_ == 0) {
        return std::nullopt;
    }
    return pc::Keystroke::of(0, std::exchange(alt_code_, 0));
}

}  // namespace host
