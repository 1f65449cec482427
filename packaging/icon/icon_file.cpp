/*
 * Builds a Windows icon file as a string of bytes. Each size is rendered from the picture as a
 * plain icon, whose pixel values are looked up in the picture's colours, and becomes a PNG file at
 * 256 or a bitmap below that. The directory and the images grow side by side, because an entry
 * needs its image's length and the total length of those before it, and are joined at the end. A
 * size that is too large or a PNG that cannot be made ends the work with an exception.
 */
#include "icon/icon_file.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "host/image/png_image.hpp"
#include "icon/square_icon.hpp"

namespace icon {
namespace {

constexpr int largest = 256;

// Appends the lowest `count` bytes of `value`, lowest first, and drops the rest: 0x0128 in 2 bytes
// is 28 01. `count` is at most 4, the width of the value.
void append_little_endian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::vector<std::uint8_t> plain_icon(const host::ShownPicture& picture, int size) {
    return square_icon(picture, drawn_area(picture), size);
}

// The PNG file of a plain icon, in memory.
std::string png_icon(const host::ShownPicture& picture, int size) {
    // The PNG is written to a stream, so it goes through a temporary file, which is removed when
    // closed.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::tmpfile(), &std::fclose);
    const std::vector<std::uint8_t> pixels = plain_icon(picture, size);
    if (!stream || !host::write_png(stream.get(), {size, size, pixels, picture.colours}) ||
        std::fflush(stream.get()) != 0) {
        throw std::runtime_error("cannot write an icon of " + std::to_string(size));
    }
    // After the write the position is the end of the file, so it is the PNG's length. The rewind
    // must come after it, and is also what lets the stream turn from writing to reading.
    std::string png(static_cast<std::size_t>(std::ftell(stream.get())), '\0');
    std::rewind(stream.get());
    if (std::fread(png.data(), 1, png.size(), stream.get()) != png.size()) {
        throw std::runtime_error("cannot read an icon back");
    }
    return png;
}

// A plain icon as an icon file's bitmap: its header, with twice the height for the mask that
// follows the colours, its colours row by row from the bottom as blue, green, red and an opaque
// alpha, then the mask, all clear, its rows whole multiples of 32 bits.
std::string bitmap_icon(const host::ShownPicture& picture, int size) {
    constexpr std::uint32_t header_size = 40;
    constexpr std::uint32_t bits_per_pixel = 32;
    const std::vector<std::uint8_t> pixels = plain_icon(picture, size);
    const auto side = static_cast<std::uint32_t>(size);
    // One bit a pixel, rounded up to 4 bytes: a side of 16 takes 4 bytes a row, a side of 48 takes
    // 8.
    const std::uint32_t mask_row_bytes = (side + 31) / 32 * 4;
    std::string bitmap;
    append_little_endian(bitmap, header_size, 4);
    append_little_endian(bitmap, side, 4);
    append_little_endian(bitmap, 2 * side, 4);
    append_little_endian(bitmap, 1, 2);  // planes
    append_little_endian(bitmap, bits_per_pixel, 2);
    append_little_endian(bitmap, 0, 4);  // uncompressed
    append_little_endian(bitmap, side * side * 4 + side * mask_row_bytes, 4);
    // These 16 bytes bring the 24 written so far to the 40 of header_size.
    bitmap.append(16, '\0');  // no resolution, and every colour used
    for (int row = size - 1; row >= 0; --row) {
        for (int column = 0; column < size; ++column) {
            const host::Rgb colour =
                picture.colours[pixels[static_cast<std::size_t>(row * size + column)]];
            bitmap += static_cast<char>(colour.blue);
            bitmap += static_cast<char>(colour.green);
            bitmap += static_cast<char>(colour.red);
            bitmap += '\xFF';
        }
    }
    bitmap.append(side * mask_row_bytes, '\0');
    return bitmap;
}

}  // namespace

std::string windows_icon_file(const host::ShownPicture& picture, const std::vector<int>& sizes) {
    constexpr std::uint32_t header_size = 6;
    constexpr std::uint32_t entry_size = 16;
    constexpr std::uint32_t icon_type = 1;
    constexpr std::uint32_t bits_per_pixel = 32;
    std::string directory;
    std::string images;
    append_little_endian(directory, 0, 2);
    append_little_endian(directory, icon_type, 2);
    append_little_endian(directory, static_cast<std::uint32_t>(sizes.size()), 2);
    // The first image follows the whole directory: with three sizes, at 6 + 3 * 16 = 54.
    const auto images_offset = header_size + entry_size * static_cast<std::uint32_t>(sizes.size());
    for (const int size : sizes) {
        // Without this check the remainder below would record 257 as 1.
        if (size > largest) {
            throw std::runtime_error("an icon file holds no icon above 256");
        }
        const std::string image =
            size == largest ? png_icon(picture, size) : bitmap_icon(picture, size);
        const auto side = static_cast<std::uint32_t>(size % largest);
        append_little_endian(directory, side, 1);
        append_little_endian(directory, side, 1);
        append_little_endian(directory, 0, 2);  // no palette of its own, and a reserved byte
        append_little_endian(directory, 1, 2);  // planes
        append_little_endian(directory, bits_per_pixel, 2);
        append_little_endian(directory, static_cast<std::uint32_t>(image.size()), 4);
        // `images` does not hold this image yet, so its length is where the image will start.
        append_little_endian(directory, images_offset + static_cast<std::uint32_t>(images.size()),
                             4);
        images += image;
    }
    return directory + images;
}

}  // namespace icon
