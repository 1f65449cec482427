#include "host/keys/utf8_decoder.hpp"

#include <algorithm>
#include <iterator>

namespace host {
namespace {

// A UTF-8 lead byte of a multi-byte character: the bits that mark it, the continuation bytes
// that follow and the smallest code point that needs them (anything smaller is overlong).
struct Utf8Lead {
    std::uint8_t mask;
    std::uint8_t marker;
    std::size_t continuation_bytes;
    char32_t minimum;
};

constexpr Utf8Lead utf8_leads[] = {
    {0xE0, 0xC0, 1, 0x80},
    {0xF0, 0xE0, 2, 0x800},
    {0xF8, 0xF0, 3, 0x10000},
};

constexpr bool is_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Whether `code_point` is a character of Unicode: no surrogate, nothing beyond U+10FFFF.
constexpr bool is_scalar_value(char32_t code_point) {
    return code_point < 0xD800 || (code_point > 0xDFFF && code_point <= 0x10FFFF);
}

void append_replacements(std::string& text, std::size_t count) {
    for (; count > 0; --count) {
        text += replacement_character;
    }
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string text;
    Utf8Decoder decoder;
    // Where the character being read began: the bytes from there on are not yet in `text`.
    std::size_t begun = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (!decoder.is_within_character() || !is_continuation(byte)) {
            // What was begun and not finished is dropped by the decoder: each byte a replacement.
            append_replacements(text, at - begun);
            begun = at;
        }
        if (const std::optional<char32_t> code_point = decoder.feed(byte)) {
            if (is_scalar_value(*code_point)) {
                text += bytes.substr(begun, at + 1 - begun);
            } else {
                append_replacements(text, at + 1 - begun);
            }
            begun = at + 1;
        }
    }
    append_replacements(text, bytes.size() - begun);
    return text;
}

std::optional<char32_t> Utf8Decoder::feed(std::uint8_t byte) {
    if (!is_within_character() || !is_continuation(byte)) {
        return start(byte);
    }
    code_point_ = code_point_ << 6 | (byte & 0x3FU);
    if (--continuation_bytes_left_ > 0 || code_point_ < minimum_) {
        return std::nullopt;
    }
    return code_point_;
}

std::optional<char32_t> Utf8Decoder::start(std::uint8_t byte) {
    continuation_bytes_left_ = 0;
    if (byte < 0x80) {
        return byte;
    }
    const auto* lead =
        std::find_if(std::begin(utf8_leads), std::end(utf8_leads),
                     [byte](const Utf8Lead& form) { return (byte & form.mask) == form.marker; });
    if (lead == std::end(utf8_leads)) {
        return std::nullopt;  // a stray continuation byte or no lead byte of UTF-8
    }
    code_point_ = static_cast<char32_t>(byte & ~lead->mask);
    minimum_ = lead->minimum;
    continuation_bytes_left_ = lead->continuation_bytes;
    return std::nullopt;
}

}  // namespace host
