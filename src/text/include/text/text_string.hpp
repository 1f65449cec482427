#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

namespace text {

// A counted string of 8-bit characters: a 16-bit length and that many bytes, any byte value
// (0 included) allowed. A value: copies are independent and moves take the characters over.
//
// Every pass of the main loop makes a key string of one or two bytes and upper-cases it into a
// new one, so a string of up to 6 bytes is held in one 64-bit word with its length, zero-padded:
// it is never allocated, it compares as one word, and it is built and copied whole, in
// registers, never byte by byte in memory. Longer strings keep their bytes on the heap, behind a
// single pointer, which is all that a short one has to set, move and check.
class TextString {
  public:
    static constexpr std::size_t max_length = 0xFFFF;

    TextString() = default;
    // Throws std::length_error for more than `max_length` bytes.
    explicit TextString(std::string_view characters)
        : TextString(std::span{reinterpret_cast<const std::uint8_t*>(characters.data()),
                               characters.size()}) {}
    TextString(std::initializer_list<std::uint8_t> bytes)
        : TextString(std::span{bytes.begin(), bytes.size()}) {}
    TextString(const TextString& other) : head_(other.head_) {
        if (!other.is_short()) {
            take_long(other.bytes());
        }
    }
    TextString(TextString&&) noexcept = default;
    TextString& operator=(const TextString& other) {
        if (this != &other) {
            *this = TextString(other);
        }
        return *this;
    }
    TextString& operator=(TextString&&) noexcept = default;
    ~TextString() = default;

    std::uint16_t length() const { return static_cast<std::uint16_t>(head_ & length_mask); }
    bool is_empty() const { return length() == 0; }
    std::span<const std::uint8_t> bytes() const {
        return {is_short() ? reinterpret_cast<const std::uint8_t*>(&head_) + length_bytes
                           : long_bytes_.get(),
                length()};
    }

    // The byte at `index`, which must be below the length; a short string's straight from its
    // word.
    std::uint8_t operator[](std::size_t index) const {
        return is_short() ? static_cast<std::uint8_t>(head_ >> shift_of(index))
                          : long_bytes_[index];
    }

    // A new string of the same length with every byte replaced by `map(byte)`.
    template <typename Map>
    TextString mapped(Map map) const {
        if (!is_short()) {
            TextString result = *this;
            for (std::size_t i = 0; i < length(); ++i) {
                result.long_bytes_[i] = map(result.long_bytes_[i]);
            }
            return result;
        }
        std::uint64_t head = head_ & length_mask;
        for (std::size_t i = 0; i < length(); ++i) {
            const std::uint8_t byte = map(static_cast<std::uint8_t>(head_ >> shift_of(i)));
            head |= std::uint64_t{byte} << shift_of(i);
        }
        return TextString(head);
    }

    // Equal when the lengths are equal and the bytes are equal one by one; case-sensitive.
    friend bool operator==(const TextString& a, const TextString& b) {
        return a.head_ == b.head_ && (a.is_short() || std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin()));
    }

  private:
    static_assert(std::endian::native == std::endian::little,
                  "a short string's bytes follow its length in the word's memory");
    static constexpr std::size_t length_bytes = 2;
    static constexpr std::uint64_t length_mask = 0xFFFF;
    static constexpr std::size_t short_capacity = sizeof(std::uint64_t) - length_bytes;

    // Built in place for a short string; a long one is checked and copied by `take_long`.
    explicit TextString(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > short_capacity) {
            take_long(bytes);
            return;
        }
        head_ = bytes.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            head_ |= std::uint64_t{bytes[i]} << shift_of(i);
        }
    }
    explicit TextString(std::uint64_t head) : head_(head) {}
    static constexpr unsigned shift_of(std::size_t index) {
        return static_cast<unsigned>(8 * (length_bytes + index));
    }
    bool is_short() const { return length() <= short_capacity; }
    void take_long(std::span<const std::uint8_t> bytes);

    // The length in the low 16 bits; above it a short string's bytes, zero beyond its length
    // (all zero for a long string), so that the word as a whole tells two short strings apart.
    std::uint64_t head_ = 0;
    std::unique_ptr<std::uint8_t[]> long_bytes_;
};

// The byte with "a" to "z" turned into "A" to "Z"; every other byte is its own upper case.
constexpr std::uint8_t upper_case_of(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace text
