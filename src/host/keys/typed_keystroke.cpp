#include "host/keys/typed_keystroke.hpp"

#include <algorithm>
#include <iterator>

#include "host/keys/bios_keys.hpp"
#include "host/keys/cp437.hpp"

namespace host {
namespace {

// What Shift types on the keys of a US layout whose unshifted characters are no letters.
struct Shifted {
    char unshifted;
    char shifted;
};
constexpr Shifted us_shifted[] = {
    {'`', '~'}, {'1', '!'}, {'2', '@'},  {'3', '#'},  {'4', '$'}, {'5', '%'}, {'6', '^'},
    {'7', '&'}, {'8', '*'}, {'9', '('},  {'0', ')'},  {'-', '_'}, {'=', '+'}, {'[', '{'},
    {']', '}'}, {';', ':'}, {'\'', '"'}, {'\\', '|'}, {',', '<'}, {'.', '>'}, {'/', '?'},
};

// The keys whose plain form is a control character.
constexpr const bios::KeyForms* control_keys[] = {&bios::escape, &bios::backspace, &bios::tab,
                                                  &bios::enter};

// The scan code of the typing key whose unshifted US character is `character`.
std::optional<std::uint8_t> scan_code_typing(char character) {
    const auto* key = std::find_if(
        std::begin(bios::typing_keys), std::end(bios::typing_keys),
        [character](const bios::TypingKey& row) { return row.character == character; });
    if (key == std::end(bios::typing_keys)) {
        return std::nullopt;
    }
    return key->scan_code;
}

// A printable character: its key alone, or with Shift for capitals and the shifted symbols.
std::optional<pc::Keystroke> printable(std::uint8_t code) {
    const char character = static_cast<char>(code);
    const bool is_capital = character >= 'A' && character <= 'Z';
    const auto* shifted =
        std::find_if(std::begin(us_shifted), std::end(us_shifted),
                     [character](Shifted pair) { return pair.shifted == character; });
    const char unshifted = is_capital                        ? static_cast<char>(code | 0x20)
                           : shifted != std::end(us_shifted) ? shifted->unshifted
                                                             : character;
    const std::optional<std::uint8_t> scan_code = scan_code_typing(unshifted);
    if (!scan_code) {
        return std::nullopt;
    }
    return pc::Keystroke::of(*scan_code, code);
}

std::optional<pc::Keystroke> control(std::uint8_t code) {
    for (const bios::KeyForms* key : control_keys) {
        if (key->plain->character_code() == code) {
            return key->plain;
        }
    }
    for (const bios::TypingKey& key : bios::typing_keys) {
        if (key.ctrl && key.ctrl->character_code() == code) {
            return key.ctrl;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<pc::Keystroke> typed_keystroke(char32_t character) {
    const std::optional<std::uint8_t> code = cp437_from_unicode(character);
    if (!code || *code == 0) {
        return std::nullopt;
    }
    if (const auto keystroke = *code < 0x20 ? control(*code) : printable(*code)) {
        return keystroke;
    }
    return pc::Keystroke::of(0, *code);
}

}  // namespace host
