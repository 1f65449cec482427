/*
 * Checks two ways of treating bytes that may not be UTF-8. Utf8Decoder takes one byte at a time
 * and gives a code point once a character is complete, passing over malformed bytes in silence.
 * replace_invalid_utf8() takes a whole text and puts a replacement character in place of each bad
 * byte.
 */
#include "host/keys/utf8_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::string_view bytes;
    std::vector<char32_t> code_points;
};

TEST(Utf8Decoder, ReadsCodePointsAByteAtATime) {
    // A byte that cuts a character short is still read for itself: in E2 C3 A9, C3 drops the E2
    // and starts a new character, which A9 completes as U+00E9. Literals are split before a
    // because the hex escape would otherwise take it as a digit.
    const Case cases[] = {
        {"ASCII", "a\r", {U'a', U'\r'}},
        {"two bytes", "\xC3\xA9", {U'\u00E9'}},
        {"three bytes", "\xE2\x96\x88", {U'\u2588'}},
        {"four bytes", "\xF0\x9F\x98\x80", {U'\U0001F600'}},
        {"a stray continuation byte",
         "\xA9"
         "a",
         {U'a'}},
        {"a byte that is never UTF-8",
         "\xF8\xFF"
         "a",
         {U'a'}},
        {"an overlong form",
         "\xC1\x81"
         "a",
         {U'a'}},
        {"a character cut short by ASCII",
         "\xE2\x96"
         "a",
         {U'a'}},
        {"a character cut short by a lead byte", "\xE2\xC3\xA9", {U'\u00E9'}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host::Utf8Decoder decoder;
        std::vector<char32_t> code_points;
        for (const char c : row.bytes) {
            if (const std::optional<char32_t> code_point =
                    decoder.feed(static_cast<std::uint8_t>(c))) {
                code_points.push_back(*code_point);
            }
        }
        EXPECT_EQ(code_points, row.code_points);
        // No row ends in the middle of a character, so the decoder must hold nothing by now, even
        // after malformed input.
        EXPECT_FALSE(decoder.is_within_character());
    }
}

TEST(ReplaceInvalidUtf8, KeepsWellFormedTextAndReplacesEachOtherByte) {
    struct Row {
        const char* name;
        std::string_view bytes;
        std::string_view text;
    };
    // EF BF BD is U+FFFD in UTF-8, and it appears once per bad byte, not once per broken
    // character: F0 9F 98 at the end gives three. ED A0 80 would decode to the surrogate U+D800
    // and F4 90 80 80 to 0x110000, just past the last code point, so all their bytes are replaced
    // as well.
    const Row rows[] = {
        {"well formed", "/home/ada/Bilder \xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80",
         "/home/ada/Bilder \xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80"},
        {"a Latin-1 name", "/tmp/caf\xE9", "/tmp/caf\xEF\xBF\xBD"},
        {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"a character cut short", "a\xE2\x96z", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"a character cut short at the end", "a\xF0\x9F\x98", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond Unicode", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"bytes that are never UTF-8", "\xFE\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::replace_invalid_utf8(row.bytes), row.text);
    }
}

}  // namespace
