#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Reads UTF-8 one byte at a time into code points. A byte that cannot come next ends the
// unfinished character, which is dropped, and is read afresh; stray continuation bytes, overlong
// forms and bytes that are never UTF-8 give no code point. Surrogates and code points beyond
// Unicode are given as they are: the caller's table of characters has none of them.
class Utf8Decoder {
  public:
    // Takes the next byte; the code point it completes, if any.
    std::optional<char32_t> feed(std::uint8_t byte);

    // Whether the bytes so far are the start of a multi-byte character.
    bool is_within_character() const { return continuation_bytes_left_ > 0; }

    // Drops an unfinished character.
    void reset() { continuation_bytes_left_ = 0; }

  private:
    std::optional<char32_t> start(std::uint8_t byte);

    char32_t code_point_ = 0;
    char32_t minimum_ = 0;  // the smallest code point that needs this many bytes
    std::size_t continuation_bytes_left_ = 0;
};

// `bytes` as well-formed UTF-8: each byte that does not begin a well-formed character becomes
// U+FFFD, the replacement character, so that text of any origin (a file name) can be shown.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace host
