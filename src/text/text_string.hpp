#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace text {

// A counted string of 8-bit characters: a 16-bit length and that many bytes, any byte value
// (0 included) allowed. A value: copies are independent and moves take the characters over.
//
// Every key and draw-command string the program uses is a few bytes long and is made, copied
// and compared on every pass of the main loop, so a string of up to 14 bytes is held inside the
// object itself, zero-padded: it is never allocated, and two such strings compare as one block
// of 16 bytes. Longer strings keep their bytes on the heap.
class TextString {
  public:
    static constexpr std::size_t max_length = 0xFFFF;

    TextString() = default;
    // Throws std::length_error for more than `max_length` bytes.
    explicit TextString(std::string_view characters);
    TextString(std::initializer_list<std::uint8_t> bytes);

    std::uint16_t length() const { return head_.length; }
    bool is_empty() const { return head_.length == 0; }
    std::span<const std::uint8_t> bytes() const {
        return {is_short() ? head_.bytes.data() : long_bytes_.data(), head_.length};
    }
    std::span<std::uint8_t> bytes() {
        return {is_short() ? head_.bytes.data() : long_bytes_.data(), head_.length};
    }

    // Equal when the lengths are equal and the bytes are equal one by one; case-sensitive.
    friend bool operator==(const TextString& a, const TextString& b) {
        return std::memcmp(&a.head_, &b.head_, sizeof(Head)) == 0 &&
               (a.is_short() || a.long_bytes_ == b.long_bytes_);
    }

  private:
    static constexpr std::size_t short_capacity = 14;

    // The length and the bytes of a short string, zero beyond its length (all zero for a long
    // one), so that the block as a whole tells two short strings apart.
    struct Head {
        std::uint16_t length = 0;
        std::array<std::uint8_t, short_capacity> bytes{};
    };
    static_assert(sizeof(Head) == 16, "the head is compared as one block, without padding");

    void assign(std::span<const std::uint8_t> bytes);
    bool is_short() const { return head_.length <= short_capacity; }

    Head head_;
    std::vector<std::uint8_t> long_bytes_;
};

// The byte with "a" to "z" turned into "A" to "Z"; every other byte is its own upper case.
constexpr std::uint8_t upper_case_of(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace text
