#include "app/error_report.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "screen/runtime_error.hpp"

namespace app {
namespace {

struct Message {
    std::uint16_t code;
    std::string_view text;
};
constexpr Message messages[] = {{screen::illegal_function_call, "Illegal function call"}};

std::string_view message_of(std::uint16_t code) {
    for (const Message& message : messages) {
        if (message.code == code) {
            return message.text;
        }
    }
    return "Unprintable error";
}

std::string address_of(screen::CallSite caller) {
    std::array<char, 10> address{};
    std::snprintf(address.data(), address.size(), "%04X:%04X", caller.line & 0xFFFFu,
                  caller.column & 0xFFFFu);
    return address.data();
}

}  // namespace

std::string error_report(std::uint16_t code, screen::CallSite caller) {
    // The report is joined from its fixed pieces, which are those of every such report: the
    // message, " in ", "module ", the module's name, " at address " and the address.
    const std::string line_break = "\r\n";
    return line_break + std::string(message_of(code)) + " in " + "module " + "PENTRAIL" +
           " at address " + address_of(caller) + line_break;
}

}  // namespace app
