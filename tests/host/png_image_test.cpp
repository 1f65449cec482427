// The PNG writer, read back with zlib.
#include "host/image/png_image.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores its integers: the bytes 0, 0, 1, 44 give 256 + 44 =
// 300. The bytes are widened before the shift, as one of 0x80 or more moved 24 places would not
// fit an int. Four bytes must be there from `at` on.
std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

Bytes written(const host::IndexedImage& image) {
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(host::write_png(file, image));
    // The position after writing is the file's length, as the stream began empty. The rewind below
    // is also what C requires between writing and reading one stream.
    Bytes bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The chunks by type, each checked against its CRC.
std::vector<std::pair<std::string, Bytes>> chunks_of(const Bytes& png) {
    std::vector<std::pair<std::string, Bytes>> chunks;
    // The signature takes the first 8 bytes. A chunk takes at least 12: 4 of length, 4 of type and
    // 4 of CRC.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = big_endian(png, at);
        // The CRC covers the type and the data but not the length, so these two stay together
        // until it is checked.
        const Bytes typed(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        EXPECT_EQ(crc32(0, typed.data(), static_cast<uInt>(typed.size())),
                  big_endian(png, at + 8 + length));
        chunks.emplace_back(std::string(typed.begin(), typed.begin() + 4),
                            Bytes(typed.begin() + 4, typed.end()));
        at += 12 + length;
    }
    return chunks;
}

TEST(PngImage, WritesACompressedIndexedImageThatZlibReadsBack) {
    // 300 x 300 pixels of four colours in a pattern that repeats: its rows compress well.
    constexpr int size = 300;
    std::vector<std::uint8_t> pixels(size * size);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Gives 0, 3, 2, 1 over and over; as 300 is a multiple of 4, each row is the same.
        pixels[i] = static_cast<std::uint8_t>(i * 7 % 4);
    }
    const std::array<host::Rgb, 4> palette{
        {{0, 0, 0}, {0, 0, 0xAA}, {0xAA, 0, 0}, {0xFF, 0xFF, 0xFF}}};
    const Bytes png = written({size, size, pixels, palette, 6, 5});

    ASSERT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const auto chunks = chunks_of(png);
    ASSERT_EQ(chunks.size(), 5U);
    EXPECT_EQ(chunks[0].first, "IHDR");
    EXPECT_EQ(chunks[0].second, (Bytes{0, 0, 1, 44, 0, 0, 1, 44, 2, 3, 0, 0, 0}));
    EXPECT_EQ(chunks[1], (std::pair<std::string, Bytes>{
                             "PLTE", {0, 0, 0, 0, 0, 0xAA, 0xAA, 0, 0, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(chunks[2], (std::pair<std::string, Bytes>{"pHYs", {0, 0, 0, 6, 0, 0, 0, 5, 0}}));
    EXPECT_EQ(chunks[3].first, "IDAT");
    EXPECT_EQ(chunks[4], (std::pair<std::string, Bytes>{"IEND", {}}));

    // A filter byte, then two bits a pixel rounded up to whole bytes: 1 + 607 / 8 = 76.
    constexpr std::size_t row_bytes = 1 + (size * 2 + 7) / 8;
    Bytes rows(row_bytes * size);
    // Holds the room on the way in and the bytes unpacked on the way out.
    uLongf length = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &length, chunks[3].second.data(), chunks[3].second.size()),
              Z_OK);
    ASSERT_EQ(length, rows.size());
    EXPECT_LT(chunks[3].second.size(), rows.size() / 10) << "the image data is compressed";
    for (int y = 0; y < size; ++y) {
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * row_bytes;
        ASSERT_EQ(row[0], 0) << "no filter";
        for (int x = 0; x < size; ++x) {
            // Four pixels share a byte, the leftmost in its top bits: x = 5 is in row[2], shifted
            // right by 4.
            const int value = row[1 + x / 4] >> (6 - 2 * (x % 4)) & 3;
            ASSERT_EQ(value, pixels[static_cast<std::size_t>(y * size + x)]) << x << "," << y;
        }
    }
}

// The two last figures of the image are left out here; the test above reads them back from pHYs,
// so that chunk must be gone.
TEST(PngImage, SaysThePixelsShapeOnlyWhereTheyAreNotSquare) {
    const std::vector<std::uint8_t> pixels = {0, 1, 1, 0};
    const std::array<host::Rgb, 2> palette{{{0, 0, 0}, {0xFF, 0xFF, 0xFF}}};
    std::vector<std::string> types;
    for (const auto& [type, data] : chunks_of(written({2, 2, pixels, palette}))) {
        types.push_back(type);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
}

}  // namespace
