#pragma once

#include <cstdint>
#include <string>

#include "screen/runtime_error.hpp"

namespace app {

// The run-time error report for error `code` raised by the program's call at `caller`: CR LF,
// "<message> in module PENTRAIL at address XXXX:XXXX", CR LF. The address is the call's line and
// column in hexadecimal, the same in every run; a code without a message is an
// "Unprintable error".
std::string error_report(std::uint16_t code, screen::CallSite caller);

}  // namespace app
