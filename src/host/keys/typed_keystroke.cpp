/*
 * Turns a single character into a keystroke without any keyboard state: the character is first
 * converted to code page 437, then looked up in the BIOS key tables, and a code that no key gives
 * falls back to scan code 0.
 */
#include "host/keys/typed_keystroke.hpp"

#include <algorithm>
#include <iterator>

#include "host/keys/bios_keys.hpp"
#include "host/keys/cp437.hpp"

namespace host {
namespace {

// The keys whose plain form is a control character.
constexpr const bios::KeyForms* control_keys[] = {&bios::escape, &bios::backspace, &bios::tab,
                                                  &bios::enter};

// A printable character: the typing key that types it on a US keyboard, alone or with Shift.
std::optional<pc::Keystroke> printable(std::uint8_t code) {
    const char character = static_cast<char>(code);
    const auto* key =
        std::find_if(std::begin(bios::typing_keys), std::end(bios::typing_keys),
                     [character](const bios::TypingKey& row) {
                         // Both characters of a key share its scan code, so 'a' and 'A' differ
                         // only in the character code.
                         return row.character == character || row.shifted == character;
                     });
    if (key == std::end(bios::typing_keys)) {
        return std::nullopt;
    }
    return pc::Keystroke::of(key->scan_code, code);
}

// The dedicated keys are searched first, so 0x0D comes back as Enter and not as Ctrl+M, which has
// the same character code.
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
    // Code 0 must stop here, or the fallback below would still make a keystroke of it.
    if (!code || *code == 0) {
        return std::nullopt;
    }
    if (const auto keystroke = *code < 0x20 ? control(*code) : printable(*code)) {
        return keystroke;
    }
    return pc::Keystroke::of(0, *code);
}

}  // namespace host
