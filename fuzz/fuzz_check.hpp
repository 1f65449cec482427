#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run as a crash that libFuzzer reports with its input, when what must hold does not.
inline void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
