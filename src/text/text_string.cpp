#include "text/text_string.hpp"

#include <algorithm>
#include <stdexcept>

namespace text {

TextString::TextString(std::string_view characters) {
    assign({reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size()});
}

TextString::TextString(std::initializer_list<std::uint8_t> bytes) {
    assign({bytes.begin(), bytes.size()});
}

void TextString::assign(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_length) {
        throw std::length_error("a text string holds at most 65535 characters");
    }
    head_.length = static_cast<std::uint16_t>(bytes.size());
    if (is_short()) {
        std::ranges::copy(bytes, head_.bytes.begin());
    } else {
        long_bytes_.assign(bytes.begin(), bytes.end());
    }
}

}  // namespace text
