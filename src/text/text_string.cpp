#include "text/text_string.hpp"

#include <stdexcept>

namespace text {

TextString::TextString(std::string_view characters)
    : TextString(std::span{reinterpret_cast<const std::uint8_t*>(characters.data()),
                           characters.size()}) {}

TextString::TextString(std::initializer_list<std::uint8_t> bytes)
    : TextString(std::span{bytes.begin(), bytes.size()}) {}

TextString::TextString(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_length) {
        throw std::length_error("a text string holds at most 65535 characters");
    }
    head_ = bytes.size();
    if (is_short()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            head_ |= std::uint64_t{bytes[i]} << shift_of(i);
        }
    } else {
        long_bytes_.assign(bytes.begin(), bytes.end());
    }
}

}  // namespace text
