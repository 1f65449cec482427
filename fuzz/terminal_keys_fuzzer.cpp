// The terminal key decoder on arbitrary bytes, with time-outs where the input says: no crash, no
// more keystrokes than bytes fed at any point, and a time-out leaves nothing pending.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_check.hpp"
#include "host/posix/terminal_keys.hpp"

namespace {

using fuzz::check;

// The decoder as a terminal console drives it, counting what goes in and comes out.
class CountedDecoder {
  public:
    void feed(std::uint8_t byte) {
        ++bytes_fed_;
        count(decoder_.feed(byte));
    }

    // What the console does when no byte came in time.
    void time_out_if_waiting() {
        if (!decoder_.is_waiting()) {
            return;
        }
        count(decoder_.time_out());
        check(!decoder_.is_waiting(), "still waiting after a time-out");
    }

  private:
    void count(std::optional<pc::Keystroke> keystroke) {
        keystrokes_ += keystroke.has_value();
        check(keystrokes_ <= bytes_fed_, "more keystrokes than bytes");
    }

    host::TerminalKeyDecoder decoder_;
    std::size_t bytes_fed_ = 0;
    std::size_t keystrokes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The last bytes name the places, counted in bytes fed, where no byte follows in time.
    std::array<std::size_t, 3> pauses{};
    for (std::size_t& pause : pauses) {
        pause = input.ConsumeIntegralInRange<std::size_t>(0, size);
    }
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();

    CountedDecoder decoder;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (std::ranges::find(pauses, i) != pauses.end()) {
            decoder.time_out_if_waiting();
        }
        decoder.feed(bytes[i]);
    }
    decoder.time_out_if_waiting();
    return 0;
}
