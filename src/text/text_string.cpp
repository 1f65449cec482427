#include "text/text_string.hpp"

#include <stdexcept>

namespace text {
namespace {

void check_length(std::size_t length) {
    if (length > TextString::max_length) {
        throw std::length_error("a text string holds at most 65535 characters");
    }
}

}  // namespace

TextString::TextString(std::string_view characters) : characters_(characters) {
    check_length(characters.size());
}

TextString::TextString(std::initializer_list<std::uint8_t> bytes)
    : characters_(bytes.begin(), bytes.end()) {
    check_length(bytes.size());
}

}  // namespace text
