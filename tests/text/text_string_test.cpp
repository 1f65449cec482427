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
    EXPECT_NE((TextString{0, 0x48}), TextString{0});
    EXPECT_EQ((TextString{0, 0x48}).length(), 2);
}

// Up to 14 bytes are held in place, longer strings on the heap: equality, copies and changes
// through the bytes behave alike on both sides of that line.
TEST(TextString, ShortAndLongStringsAreValuesAlike) {
    for (const std::size_t length : {13, 14, 15, 16, 300}) {
        SCOPED_TRACE(length);
        const std::string characters(length, 'x');
        const TextString text{characters};
        std::string other_last = characters;
        other_last.back() = 'y';
        EXPECT_EQ(text, TextString{characters});
        EXPECT_NE(text, TextString{other_last});
        EXPECT_NE(text, TextString{characters + "x"});
        EXPECT_NE(text, TextString{characters.substr(1)});

        TextString copy = text;
        copy.bytes().back() = 'y';
        EXPECT_EQ(copy, TextString{other_last});
        EXPECT_EQ(text, TextString{characters});
        const TextString moved = std::move(copy);
        EXPECT_EQ(moved, TextString{other_last});
    }
}

TEST(TextString, HoldsAtMostASixteenBitCountOfBytes) {
    EXPECT_EQ(TextString{std::string(65535, 'x')}.length(), 65535);
    EXPECT_THROW(TextString{std::string(65536, 'x')}, std::length_error);
}

}  // namespace
