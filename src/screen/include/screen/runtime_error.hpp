#pragma once

#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace screen {

// Where in the program a service was called: the line and column of the call, which the run-time
// error report shows as the failing call's address. As a defaulted argument, `current` takes the
// caller's place: from std::source_location where the library has it, else from the compiler's
// builtins (clang with a libc++ that has no <source_location> yet).
struct CallSite {
    std::uint_least32_t line = 0;
    std::uint_least32_t column = 0;

#if __has_include(<source_location>)
    static constexpr CallSite current(std::source_location call = std::source_location::current()) {
        return {call.line(), call.column()};
    }
#else
    static constexpr CallSite current(std::uint_least32_t line = __builtin_LINE(),
                                      std::uint_least32_t column = __builtin_COLUMN()) {
        return {line, column};
    }
#endif
};

// A service that cannot do what it was asked stops the program with a run-time error: it throws
// this, naming the error and the program's call that failed, and the program reports it.
struct RuntimeError {
    std::uint16_t code;
    CallSite caller;
};

// The one error the services raise.
inline constexpr std::uint16_t illegal_function_call = 5;

[[noreturn]] inline void raise_illegal_function_call(CallSite caller) {
    throw RuntimeError{illegal_function_call, caller};
}

}  // namespace screen
