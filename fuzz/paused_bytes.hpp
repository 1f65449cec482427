#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// Feeds the fuzzer's input to `reader` byte by byte, as a terminal's bytes arrive: the input's
// last bytes name the places, counted in bytes fed, where no byte follows in time, and there and
// at the end `reader` is told so. `Reader` has feed(std::uint8_t) and time_out_if_waiting().
template <typename Reader>
void feed_with_pauses(Reader& reader, const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::array<std::size_t, 3> pauses{};
    for (std::size_t& pause : pauses) {
        pause = input.ConsumeIntegralInRange<std::size_t>(0, size);
    }
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (std::ranges::find(pauses, i) != pauses.end()) {
            reader.time_out_if_waiting();
        }
        reader.feed(bytes[i]);
    }
    reader.time_out_if_waiting();
}

}  // namespace fuzz
