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

}  // namespace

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
