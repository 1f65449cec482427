#include "text/text_string.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

TEST(TextString, HoldsAtMostASixteenBitCountOfBytes) {
    EXPECT_EQ(TextString{std::string(65535, 'x')}.length(), 65535);
    EXPECT_THROW(TextString{std::string(65536, 'x')}, std::length_error);
}

}  // namespace
