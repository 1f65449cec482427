#pragma once

#include <cstdint>
#include <optional>

#include "host/keys/bios_keys.hpp"
#include "host/keys/pc_keyboard.hpp"
#include "pc/keystroke.hpp"

// What the keyboards' tests write their cases in: keystroke words and the PC keys they come from.
namespace pc_keys {

namespace bios = host::bios;
using Result = std::optional<pc::Keystroke>;

constexpr Result k(std::uint16_t word) {
    return pc::Keystroke{word};
}
inline constexpr Result nothing = std::nullopt;

consteval host::PcKey typing(char character) {
    return {.typing = &bios::typing_key(character)};
}
constexpr host::PcKey fixed(const bios::KeyForms& forms) {
    return {.fixed = &forms};
}

}  // namespace pc_keys
