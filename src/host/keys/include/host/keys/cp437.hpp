#pragma once

#include <cstdint>
#include <optional>

namespace host {

// The character code of code page 437, the PC's character set, that shows the Unicode character
// `c`; none when the code page has no such character. Control characters map to themselves.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

}  // namespace host
