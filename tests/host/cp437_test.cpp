/*
 * Checks the conversion of Unicode characters to code page 437 bytes, including characters that
 * have no byte there.
 */
#include "host/keys/cp437.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, MapsCharactersOfTheCodePageAndNothingElse) {
    struct Row {
        const char* name;
        char32_t unicode;
        std::optional<std::uint8_t> code;
    };
    // The rows take in both ends of the upper half, 0x80 and 0xFF. An empty optional means no
    // code, which differs from a code of zero.
    const Row rows[] = {
        {"control character", U'\r', 13},
        {"ascii letter", U'w', 'w'},
        {"first of the upper half", U'\u00C7', 0x80},
        {"pound sign", U'\u00A3', 0x9C},
        {"alpha", U'\u03B1', 0xE0},
        {"squared two", U'\u00B2', 0xFD},
        {"no-break space, the last code", U'\u00A0', 0xFF},
        {"euro sign is not in the code page", U'\u20AC', std::nullopt},
        {"a letter outside it", U'\u0161', std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::cp437_from_unicode(row.unicode), row.code);
    }
}

}  // namespace
