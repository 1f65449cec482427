#pragma once

#include <cstdint>
#include <source_location>

namespace screen {

// A service that cannot do what it was asked stops the program with a run-time error: it throws
// this, naming the error and the program's call that failed, and the program reports it.
struct RuntimeError {
    std::uint16_t code;
    std::source_location caller;
};

// The one error the services raise.
inline constexpr std::uint16_t illegal_function_call = 5;

[[noreturn]] inline void raise_illegal_function_call(std::source_location caller) {
    throw RuntimeError{illegal_function_call, caller};
}

}  // namespace screen
