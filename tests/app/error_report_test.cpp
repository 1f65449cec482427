/*
 * Checks the exact text of the error report, line breaks included, for a table of error codes and
 * call sites.
 */
#include "app/error_report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorReport, NamesTheMessageTheModuleAndTheFailingCall) {
    struct Row {
        const char* name;
        std::uint16_t code;
        screen::CallSite caller;
        std::string report;
    };
    // Code 5 has its own message, while 7 and 65535 share the fallback. Addresses are padded to
    // four upper-case hex digits: 0x1C prints as 001C, and 0x1ABCD drops its leading 1.
    const Row rows[] = {
        {"an illegal function call", 5, {0x0051, 0x001C},
         "\r\nIllegal function call in module PENTRAIL at address 0051:001C\r\n"},
        {"a code without a message", 7, {0x00A0, 0x0003},
         "\r\nUnprintable error in module PENTRAIL at address 00A0:0003\r\n"},
        {"the largest code", 0xFFFF, {0xFFFF, 0xFFFF},
         "\r\nUnprintable error in module PENTRAIL at address FFFF:FFFF\r\n"},
        {"a call site past four digits keeps its last four", 5, {0x1ABCD, 0x2002F},
         "\r\nIllegal function call in module PENTRAIL at address ABCD:002F\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(app::error_report(row.code, row.caller), row.report);
    }
}

}  // namespace
