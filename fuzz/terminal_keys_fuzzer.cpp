// The terminal key decoder on arbitrary bytes, with time-outs where the input says: no crash, no
// more keystrokes than bytes fed at any point, and a time-out leaves nothing pending.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.hpp"
#include "host/terminal_input/terminal_keys.hpp"
#include "paused_bytes.hpp"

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
    // The keystroke returned and those held back with it.
    void count(std::optional<pc::Keystroke> keystroke) {
        std::size_t held = 0;
        for (; keystroke; keystroke = decoder_.take_held()) {
            ++keystrokes_;
            ++held;
        }
        check(held <= host::TerminalKeyDecoder::most_held, "more keystrokes held than it says");
        check(keystrokes_ <= bytes_fed_, "more keystrokes than bytes");
    }

    host::TerminalKeyDecoder decoder_;
    std::size_t bytes_fed_ = 0;
    std::size_t keystrokes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CountedDecoder decoder;
    fuzz::feed_with_pauses(decoder, data, size);
    return 0;
}
