#include "app/error_report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ErrorReport, NamesTheMessageTheModuleAndTheFailingCall) {
    const screen::CallSite here = screen::CallSite::current();
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", here.line, here.column);
    struct Row {
        const char* name;
        std::uint16_t code;
        std::string message;
    };
    const Row rows[] = {
        {"an illegal function call", 5, "Illegal function call"},
        {"a code without a message", 7, "Unprintable error"},
        {"the largest code", 0xFFFF, "Unprintable error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(app::error_report(row.code, here),
                  "\r\n" + row.message + " in module PENTRAIL at address " + address + "\r\n");
    }
}

}  // namespace
