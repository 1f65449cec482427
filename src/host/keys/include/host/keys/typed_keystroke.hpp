#pragma once

#include <optional>

#include "pc/keystroke.hpp"

namespace host {

// The keystroke of a person typing `character` (a Unicode code point) on a US 101/102-key PC
// keyboard: the key that types it, shifted where it must be; Enter, Tab, Esc and Backspace, or
// Ctrl with a letter, for a control character; Alt with the keypad digits (scan code 0) for the
// rest of code page 437. None for a character that makes no keystroke: one outside the code
// page, or NUL.
std::optional<pc::Keystroke> typed_keystroke(char32_t character);

}  // namespace host
