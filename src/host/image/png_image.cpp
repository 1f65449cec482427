// The PNG writer: an indexed image, its rows deflated with zlib.
#include "host/image/png_image.hpp"

#include <cstddef>
#include <vector>

#include "host/image/compressor.hpp"

namespace host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The colour type of an image of palette entries.
constexpr std::uint8_t indexed_colour = 3;

void append_big_endian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A chunk: its length, its type and data, and the CRC of both.
void append_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    const auto* type_bytes = reinterpret_cast<const std::uint8_t*>(type);
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type_bytes, type_bytes + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, type_bytes, 4);
    // zlib takes no data (a null pointer) as a request for the CRC's starting value.
    if (!data.empty()) {
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    }
    append_big_endian(out, static_cast<std::uint32_t>(crc));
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
// the highest bits, compressed a row at a time.
Bytes compressed_scanlines_of(const IndexedImage& image) {
    const int depth = bit_depth_for(image.palette.size());
    const int pixels_a_byte = 8 / depth;
    Bytes line(1 + static_cast<std::size_t>((image.width + pixels_a_byte - 1) / pixels_a_byte));
    Compressor compressor(Z_DEFAULT_COMPRESSION);
    for (int row = 0; row < image.height; ++row) {
        const std::uint8_t* pixel =
            image.pixels.data() + static_cast<std::ptrdiff_t>(row) * image.width;
        for (int x = 0; x < image.width; x += pixels_a_byte) {
            std::uint8_t byte = 0;
            for (int i = 0; i < pixels_a_byte; ++i) {
                const std::uint8_t value = x + i < image.width ? pixel[x + i] : 0;
                byte = static_cast<std::uint8_t>(byte | value << (8 - depth * (i + 1)));
            }
            line[1 + static_cast<std::size_t>(x / pixels_a_byte)] = byte;
        }
        compressor.add(line);
    }
    return compressor.finish();
}

}  // namespace

std::vector<std::uint8_t> png_of(const IndexedImage& image) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    append_chunk(png, "IHDR", header_of(image));
    append_chunk(png, "PLTE", palette_of(image));
    if (image.across != image.down) {
        append_chunk(png, "pHYs", physical_size_of(image));
    }
    append_chunk(png, "IDAT", compressed_scanlines_of(image));
    append_chunk(png, "IEND", {});
    return png;
}

bool write_png(std::FILE* file, const IndexedImage& image) {
    const Bytes png = png_of(image);
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace host
