#include "host/image/compressor.hpp"

#include <new>

namespace host {
namespace {

// Where the buffer starts: a picture's changes mostly fit, and a whole picture doubles it a few
// times at most.
constexpr std::size_t first_capacity = 64 * 1024;

}  // namespace

Compressor::Compressor(int level) : compressed_(first_capacity) {
    if (deflateInit(&stream_, level) != Z_OK) {
        throw std::bad_alloc();
    }
}

void Compressor::add(std::span<const std::uint8_t> bytes) {
    stream_.next_in = bytes.data();
    stream_.avail_in = static_cast<uInt>(bytes.size());
    run(false);
}

std::vector<std::uint8_t> Compressor::finish() {
    run(true);
    compressed_.resize(stream_.total_out);
    return std::move(compressed_);
}

void Compressor::run(bool is_last) {
    for (;;) {
        if (stream_.total_out == compressed_.size()) {
            compressed_.resize(2 * compressed_.size());
        }
        stream_.next_out = compressed_.data() + stream_.total_out;
        stream_.avail_out = static_cast<uInt>(compressed_.size() - stream_.total_out);
        const int result = deflate(&stream_, is_last ? Z_FINISH : Z_NO_FLUSH);
        if (is_last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0) {
            return;
        }
    }
}

}  // namespace host
