/*
 * Holds the part of building and copying a string that needs the heap.
 */
#include "text/text_string.hpp"

#include <algorithm>
#include <stdexcept>

namespace text {

void TextString::take_long(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_length) {
        throw std::length_error("a text string holds at most 65535 characters");
    }
    // At most 65535 here, so the bits above the length stay zero.
    head_ = bytes.size();
    long_bytes_ = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), long_bytes_.get());
}

}  // namespace text
