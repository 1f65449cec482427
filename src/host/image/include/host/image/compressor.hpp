#pragma once

#define ZLIB_CONST
#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// A zlib stream that compresses what it is given, piece by piece, into a buffer that grows as
// needed, so that a large image is never held uncompressed whole. Throws std::bad_alloc when
// memory runs out.
class Compressor {
  public:
    // `level` is zlib's: from Z_BEST_SPEED to Z_BEST_COMPRESSION, or Z_DEFAULT_COMPRESSION.
    explicit Compressor(int level);
    ~Compressor() { deflateEnd(&stream_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    void add(std::span<const std::uint8_t> bytes);
    // The whole stream; the compressor is then used up.
    std::vector<std::uint8_t> finish();

  private:
    // Compresses all input given so far; when `is_last`, up to the end of the stream.
    void run(bool is_last);

    z_stream stream_{};
    std::vector<std::uint8_t> compressed_;
};

}  // namespace host
