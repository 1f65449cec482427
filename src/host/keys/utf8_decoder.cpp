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

// The well-formed UTF-8 characters by their lead bytes: how many bytes they have, and the range
// of their second byte (the others are any continuation byte). The narrower second bytes keep out
// overlong forms, surrogates and code points beyond Unicode.
struct Utf8Form {
    std::uint8_t first_lead;
    std::uint8_t last_lead;
    std::size_t length;
    std::uint8_t first_second;
    std::uint8_t last_second;
};

constexpr Utf8Form utf8_forms[] = {
    {0x00, 0x7F, 1, 0x00, 0x00}, {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

// The length of the well-formed character that `bytes` begins with; 0 when there is none.
std::size_t well_formed_length(std::string_view bytes) {
    const std::uint8_t lead = byte_at(bytes, 0);
    const auto* form = std::find_if(std::begin(utf8_forms), std::end(utf8_forms),
                                    [lead](const Utf8Form& candidate) {
                                        return lead >= candidate.first_lead &&
                                               lead <= candidate.last_lead;
                                    });
    if (form == std::end(utf8_forms) || bytes.size() < form->length) {
        return 0;
    }
    if (form->length == 1) {
        return 1;
    }
    const std::uint8_t second = byte_at(bytes, 1);
    if (second < form->first_second || second > form->last_second) {
        return 0;
    }
    for (std::size_t index = 2; index < form->length; ++index) {
        if (!is_continuation(byte_at(bytes, index))) {
            return 0;
        }
    }
    return form->length;
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const std::size_t length = well_formed_length(bytes);
        text += length > 0 ? bytes.substr(0, length) : replacement_character;
        bytes.remove_prefix(std::max<std::size_t>(length, 1));
    }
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
