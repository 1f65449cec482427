#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace text {

// A counted string of 8-bit characters: a 16-bit length and that many bytes, any byte value
// (0 included) allowed. A value: copies are independent, moves take the characters over, and
// the strings the program uses (at most a few bytes) live without heap storage.
class TextString {
  public:
    static constexpr std::size_t max_length = 0xFFFF;

    TextString() = default;
    // Throws std::length_error for more than `max_length` bytes.
    explicit TextString(std::string_view characters);
    TextString(std::initializer_list<std::uint8_t> bytes);

    std::uint16_t length() const { return static_cast<std::uint16_t>(characters_.size()); }
    bool is_empty() const { return characters_.empty(); }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(characters_.data()), characters_.size()};
    }
    std::span<std::uint8_t> bytes() {
        return {reinterpret_cast<std::uint8_t*>(characters_.data()), characters_.size()};
    }

    // Equal when the lengths are equal and the bytes are equal one by one; case-sensitive.
    // Compared in place: the program's strings are a few bytes long, too short for memcmp.
    friend bool operator==(const TextString& a, const TextString& b) {
        const std::span<const std::uint8_t> x = a.bytes();
        const std::span<const std::uint8_t> y = b.bytes();
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] != y[i]) {
                return false;
            }
        }
        return true;
    }

  private:
    std::string characters_;
};

// The byte with "a" to "z" turned into "A" to "Z"; every other byte is its own upper case.
constexpr std::uint8_t upper_case_of(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace text
