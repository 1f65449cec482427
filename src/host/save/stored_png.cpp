// The PNG writer of builds without libpng and zlib: the image data goes into stored (uncompressed)
// deflate blocks, which every PNG reader takes. A 320x200 picture of four colours is 16 KB so.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "host/save/png_image.hpp"

namespace host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The most bytes one stored deflate block holds.
constexpr std::size_t stored_block_size = 65535;
constexpr std::uint32_t adler_modulus = 65521;
// The colour type of an image of palette entries.
constexpr std::uint8_t indexed_colour = 3;

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

std::uint32_t crc_of(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        crc = crc_table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

std::uint32_t adler_of(const Bytes& bytes) {
    std::uint32_t low = 1;
    std::uint32_t high = 0;
    for (const std::uint8_t byte : bytes) {
        low = (low + byte) % adler_modulus;
        high = (high + low) % adler_modulus;
    }
    return high << 16 | low;
}

void append_big_endian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void append_little_endian_16(Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A chunk: its length, its type and data, and the CRC of both.
void append_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    Bytes checked(type, type + 4);
    checked.insert(checked.end(), data.begin(), data.end());
    out.insert(out.end(), checked.begin(), checked.end());
    append_big_endian(out, crc_of(checked));
}

Bytes header_of(const IndexedImage& image) {
    Bytes header;
    append_big_endian(header, static_cast<std::uint32_t>(image.width));
    append_big_endian(header, static_cast<std::uint32_t>(image.height));
    header.push_back(static_cast<std::uint8_t>(bit_depth_for(image.palette.size())));
    header.insert(header.end(), {indexed_colour, 0, 0, 0});
    return header;
}

Bytes palette_of(const IndexedImage& image) {
    Bytes palette;
    for (const Rgb rgb : image.palette) {
        palette.insert(palette.end(), {rgb.red, rgb.green, rgb.blue});
    }
    return palette;
}

// The pixels' shape, in no unit.
Bytes physical_size_of(const IndexedImage& image) {
    Bytes size;
    append_big_endian(size, image.across);
    append_big_endian(size, image.down);
    size.push_back(0);
    return size;
}

// The rows, each after its filter byte (none), packed to the bit depth with the leftmost pixel in
// the highest bits.
Bytes scanlines_of(const IndexedImage& image) {
    const int depth = bit_depth_for(image.palette.size());
    const int pixels_a_byte = 8 / depth;
    Bytes lines;
    for (int row = 0; row < image.height; ++row) {
        lines.push_back(0);
        const std::uint8_t* pixel =
            image.pixels.data() + static_cast<std::ptrdiff_t>(row) * image.width;
        for (int x = 0; x < image.width; x += pixels_a_byte) {
            std::uint8_t byte = 0;
            for (int i = 0; i < pixels_a_byte; ++i) {
                const std::uint8_t value = x + i < image.width ? pixel[x + i] : 0;
                byte = static_cast<std::uint8_t>(byte | value << (8 - depth * (i + 1)));
            }
            lines.push_back(byte);
        }
    }
    return lines;
}

// A zlib stream of stored deflate blocks.
Bytes stored_zlib_stream(const Bytes& data) {
    Bytes stream = {0x78, 0x01};
    std::size_t offset = 0;
    do {
        const std::size_t size = std::min(stored_block_size, data.size() - offset);
        const bool is_last = offset + size == data.size();
        stream.push_back(is_last ? 1 : 0);
        append_little_endian_16(stream, size);
        append_little_endian_16(stream, ~size & 0xFFFF);
        stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                      data.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
    } while (offset < data.size());
    append_big_endian(stream, adler_of(data));
    return stream;
}

}  // namespace

bool write_png(std::FILE* file, const IndexedImage& image) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    append_chunk(png, "IHDR", header_of(image));
    append_chunk(png, "PLTE", palette_of(image));
    append_chunk(png, "pHYs", physical_size_of(image));
    append_chunk(png, "IDAT", stored_zlib_stream(scanlines_of(image)));
    append_chunk(png, "IEND", {});
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace host
