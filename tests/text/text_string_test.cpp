/*
 * Checks that TextString behaves as a plain byte value, whatever its length: equality, copying,
 * moving, assignment and mapping give the same results for short and long strings, up to the
 * length limit.
 */
#include "text/text_string.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

using text::TextString;

TEST(TextString, IsEqualOnlyWithTheSameBytesInTheSameCase) {
    EXPECT_EQ(TextString{"W"}, TextString{"W"});
    EXPECT_NE(TextString{"w"}, TextString{"W"});
    EXPECT_EQ(TextString{}, TextString{""});
    EXPECT_NE(TextString{}, TextString{0});
    // A zero byte counts towards the length and does not end the string. The extra parentheses
    // keep the preprocessor from splitting the macro argument at the comma inside the braces.
    EXPECT_NE((TextString{0, 0x48}), TextString{0});
    EXPECT_EQ((TextString{0, 0x48}).length(), 2);
}

// Up to 6 bytes are held in place, longer strings on the heap: equality, copies and mapped
// strings behave alike on both sides of that line.
TEST(TextString, ShortAndLongStringsAreValuesAlike) {
    for (const std::size_t length : {1u, 5u, 6u, 7u, 8u, 300u}) {
        SCOPED_TRACE(length);
        const std::string characters(length, 'x');
        const TextString text{characters};
        std::string other_last = characters;
        // Needs a non-empty string, so the lengths start at 1.
        other_last.back() = 'y';
        EXPECT_EQ(text, TextString{characters});
        EXPECT_NE(text, TextString{other_last});
        EXPECT_NE(text, TextString{characters + "x"});
        // At length 7 this compares a heap string with a 6-byte one held in place; at length 1,
        // with the empty string.
        EXPECT_NE(text, TextString{characters.substr(1)});
        EXPECT_EQ(text.bytes().size(), length);
        EXPECT_EQ(text[length - 1], 'x');
        EXPECT_EQ(TextString{other_last}[length - 1], 'y');

        const TextString mapped =
            text.mapped([](std::uint8_t c) -> std::uint8_t { return c == 'x' ? 'X' : c; });
        EXPECT_EQ(mapped, TextString{std::string(length, 'X')});
        EXPECT_EQ(text, TextString{characters});
        TextString moved = mapped;
        const TextString taken = std::move(moved);
        EXPECT_EQ(taken, mapped);
        // Starts on the heap, so assigning a text of 1 to 6 bytes also changes how the target is
        // stored.
        TextString assigned{"a long string, held on the heap"};
        assigned = text;
        // Self-assignment through an alias must keep the bytes.
        const TextString& same = assigned;
        assigned = same;
        EXPECT_EQ(assigned, text);
    }
}

TEST(TextString, HoldsAtMostASixteenBitCountOfBytes) {
    EXPECT_EQ(TextString{std::string(65535, 'x')}.length(), 65535);
    // 65536 would wrap to 0 in sixteen bits, so construction throws instead.
    EXPECT_THROW(TextString{std::string(65536, 'x')}, std::length_error);
}

}  // namespace
