// The terminal-reply parser on arbitrary bytes, cut into pieces where the input says: no crash,
// the same capabilities however the bytes are cut, and nothing changes once the device
// attributes reply has come.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.hpp"
#include "host/terminal_picture/capabilities.hpp"

namespace {

using fuzz::check;

// The bytes fed in pieces of the given sizes (the last piece takes the rest), checking after
// each piece that a complete parser stays as it was.
host::Capabilities parse_in_pieces(std::span<const std::uint8_t> bytes,
                                   std::span<const std::size_t> piece_sizes) {
    host::ReplyParser parser;
    host::Capabilities when_complete;
    bool was_complete = false;
    for (const std::size_t wanted : piece_sizes) {
        const std::size_t size = std::min(wanted, bytes.size());
        parser.feed(bytes.first(size));
        bytes = bytes.subspan(size);
        if (was_complete) {
            check(parser.is_complete(), "no longer complete");
            check(parser.capabilities() == when_complete, "changed after the attributes reply");
        } else if (parser.is_complete()) {
            was_complete = true;
            when_complete = parser.capabilities();
        }
    }
    parser.feed(bytes);
    check(parser.is_complete() == parser.capabilities().answered, "complete without an answer");
    return parser.capabilities();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::size_t> piece_sizes(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (std::size_t& piece : piece_sizes) {
        piece = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    }
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();

    const host::Capabilities whole = parse_in_pieces(bytes, {});
    const host::Capabilities in_pieces = parse_in_pieces(bytes, piece_sizes);
    check(whole == in_pieces, "the capabilities depend on how the replies were cut");
    return 0;
}
