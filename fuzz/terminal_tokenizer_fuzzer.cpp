// The terminal tokenizer on arbitrary bytes, with time-outs where the input says: no crash, no
// more tokens than bytes fed, a character token of the byte fed, a sequence of its own final
// byte, a string within its capacity, and a time-out leaves nothing pending.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.hpp"
#include "host/terminal_input/terminal_tokenizer.hpp"
#include "paused_bytes.hpp"

namespace {

using fuzz::check;
using host::ControlSequence;
using host::Token;
using host::TokenKind;

// The tokenizer as its readers drive it, checking each token it gives.
class CheckedTokenizer {
  public:
    void feed(std::uint8_t byte) {
        ++bytes_fed_;
        const std::optional<Token> token = tokenizer_.feed(byte);
        if (token && token->kind == TokenKind::character) {
            check(token->byte == byte, "a character token of another byte");
        }
        count(token);
    }

    void time_out_if_waiting() {
        if (!tokenizer_.is_waiting()) {
            return;
        }
        const std::optional<Token> token = tokenizer_.time_out();
        check(!token || token->kind == TokenKind::escape, "a time-out gave more than a lone ESC");
        count(token);
        check(!tokenizer_.is_waiting(), "still waiting after a time-out");
    }

  private:
    void count(const std::optional<Token>& token) {
        if (!token) {
            return;
        }
        ++tokens_;
        check(tokens_ <= bytes_fed_, "more tokens than bytes");
        if (token->kind == TokenKind::control_sequence ||
            token->kind == TokenKind::single_shift_3) {
            const ControlSequence& sequence = tokenizer_.control_sequence();
            check(sequence.final_byte == token->byte, "a final byte other than the token's");
        }
        if (token->kind == TokenKind::control_string) {
            check(tokenizer_.control_string().size <= host::ControlString::capacity,
                  "a string beyond its capacity");
        }
    }

    host::TerminalTokenizer tokenizer_;
    std::size_t bytes_fed_ = 0;
    std::size_t tokens_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckedTokenizer tokenizer;
    fuzz::feed_with_pauses(tokenizer, data, size);
    return 0;
}
