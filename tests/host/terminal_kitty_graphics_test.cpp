/*
 * Reads back the bytes written for the kitty graphics protocol and checks them against the picture
 * they should show. The bytes are parsed into commands, the payloads of the commands are joined
 * and decoded from base64, and the result is unpacked as a PNG for a whole image or as zlib data
 * for an area. The RGB dots that come out are compared one by one with the colour that
 * expected_dot gives for the same place in the layout. The helpers report malformed data as test
 * failures on the way.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/colours.hpp"
#include "host/terminal_picture/kitty_graphics.hpp"
#include "host/terminal_picture/layout.hpp"
#include "terminal_test_pictures.hpp"

namespace {

using host::Layout;
using terminal_test::expected_dot;
using terminal_test::patterned_picture;

// One graphics command, ESC _ G keys ; payload ESC \.
struct Command {
    // Tests compare the whole map, so a surplus key fails just as a missing or wrong one does,
    // while the order of the keys in the command does not matter.
    std::map<std::string, std::string> keys;
    std::string payload;
};

std::map<std::string, std::string> parse_keys(std::string_view text) {
    std::map<std::string, std::string> keys;
    while (!text.empty()) {
        // Without a comma find gives npos, and substr then takes all that is left as the last
        // pair.
        const std::string_view pair = text.substr(0, text.find(','));
        const std::size_t equals = pair.find('=');
        keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
        // The last pair has no comma behind it, so its size + 1 would exceed the text, which
        // remove_prefix does not allow.
        text.remove_prefix(std::min(text.size(), pair.size() + 1));
    }
    return keys;
}

// The commands the bytes consist of; a failure for any byte outside a command.
std::vector<Command> parse_commands(std::string_view bytes) {
    std::vector<Command> commands;
    while (!bytes.empty()) {
        if (!bytes.starts_with("\x1B_G")) {
            ADD_FAILURE() << "bytes outside a command: " << bytes.substr(0, 20);
            break;
        }
        // The first Esc and backslash close the command, since neither the keys nor base64 contain
        // an Esc. If there is none, end + 2 wraps round to 1 and the loop resumes just after the
        // opening Esc, where no command starts, so the check above reports it.
        const std::size_t end = bytes.find("\x1B\\");
        const std::string_view body = bytes.substr(3, end - 3);
        // A command without a payload has no semicolon; npos then makes the whole body its keys.
        const std::size_t semicolon = body.find(';');
        commands.push_back(
            {parse_keys(body.substr(0, semicolon)), std::string(body.substr(semicolon + 1))});
        bytes.remove_prefix(std::min(bytes.size(), end + 2));
    }
    return commands;
}

std::vector<std::uint8_t> base64_decoded(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const char c : text) {
        const int digit = c >= 'A' && c <= 'Z'   ? c - 'A'
                          : c >= 'a' && c <= 'z' ? c - 'a' + 26
                          : c >= '0' && c <= '9' ? c - '0' + 52
                          : c == '+'             ? 62
                          : c == '/'             ? 63
                                                 : 64;
        // The value 64 marks a character outside the alphabet. Padding is passed over, and
        // anything else is reported but does not stop the decoding.
        if (digit == 64) {
            EXPECT_EQ(c, '=');
            continue;
        }
        // Six bits come in per character and a byte goes out once eight are there. For "TW" the
        // digits are 19 and 22: bits becomes 19 * 64 + 22 = 1238 with 12 bits held, and 1238 >> 4
        // gives the byte 77, leaving 4 bits for the next. Older bits stay above these, and the
        // cast to a byte cuts them off.
        bits = bits << 6 | static_cast<std::uint32_t>(digit);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& compressed, std::size_t size) {
    std::vector<std::uint8_t> bytes(size + 1);
    // On entry `length` is the room in the buffer and on return the number of bytes written. The
    // room is one byte more than expected, so data that is one byte too long comes back with size
    // + 1 bytes and fails the caller's size check.
    uLongf length = bytes.size();
    EXPECT_EQ(uncompress(bytes.data(), &length, compressed.data(), compressed.size()), Z_OK);
    bytes.resize(length);
    return bytes;
}

// The RGB pixels of a PNG that is `width` x `height` pixels; none when it is not.
std::vector<std::uint8_t> png_decoded(const std::vector<std::uint8_t>& png, std::size_t width,
                                      std::size_t height) {
    png_image image{};
    // libpng refuses an image structure whose version is not set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        ADD_FAILURE() << "no PNG: " << image.message;
        return {};
    }
    // Asking for RGB makes libpng expand palette entries to three bytes a pixel. The format has to
    // be set before PNG_IMAGE_SIZE is used, because the size of the buffer follows from it.
    image.format = PNG_FORMAT_RGB;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    return image.width == width && image.height == height ? rgb : std::vector<std::uint8_t>{};
}

// The dots of a PNG of the picture scaled and framed by `layout` that show another colour than
// the picture's there; all of them when it is no PNG of the layout's size.
int wrong_dots(const std::vector<std::uint8_t>& png, const host::Picture& picture,
               const Layout& layout) {
    const auto width = static_cast<std::size_t>(layout.width());
    const auto height = static_cast<std::size_t>(layout.height());
    const std::vector<std::uint8_t> rgb = png_decoded(png, width, height);
    // A failed or wrongly sized PNG comes back empty; returning here keeps the loop from indexing
    // past its end and counts each dot as wrong.
    if (rgb.size() != 3 * width * height) {
        return static_cast<int>(width * height);
    }
    int wrong = 0;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* dot = &rgb[3 * (y * width + x)];
            const host::Rgb expected = host::adapter_colours[expected_dot(
                picture, layout, static_cast<int>(x), static_cast<int>(y))];
            wrong += host::Rgb{dot[0], dot[1], dot[2]} != expected;
        }
    }
    return wrong;
}

TEST(KittyGraphics, SendsTheScaledPictureInItsBorderInChunks) {
    // A chunk carries at most 4096 base64 characters, which is 3072 bytes of PNG. `is_chunked`
    // says whether the compressed picture exceeds that, so that both the single command and the
    // chain of commands are covered.
    struct Case {
        const char* name;
        host::Picture picture;
        Layout layout;
        bool is_chunked;
    };
    const Case cases[] = {
        {"unscaled, five colours, in one chunk", patterned_picture({0, 3, 5, 7}, 9),
         Layout{1, 1, 1, 2, 2, 1}, false},
        {"square pixels, odd borders", patterned_picture({1, 14, 4, 15}, 1),
         Layout{3, 3, 7, 5, 8, 4}, true},
        {"4:3", patterned_picture({6, 2, 6, 12}, 8), Layout{5, 6, 5, 6, 5, 6}, true},
        {"all one colour", host::Picture{}, Layout{1, 1, 1, 1, 1, 1}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string bytes;
        host::append_kitty_image(row.picture, row.layout, bytes);
        const std::vector<Command> commands = parse_commands(bytes);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.size() > 1, row.is_chunked);

        // The id is copied from the command itself: its value is left open here, but at() throws
        // if the key is missing. The key q=2 stops the terminal from answering, as an answer would
        // arrive among the user's keystrokes, and C=1 leaves the cursor where it was.
        const std::map<std::string, std::string> expected_keys = {
            {"a", "T"}, {"f", "100"}, {"i", commands.front().keys.at("i")},   {"p", "1"},
            {"C", "1"}, {"q", "2"},   {"m", commands.size() > 1 ? "1" : "0"},
        };
        EXPECT_EQ(commands.front().keys, expected_keys);
        std::string base64;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const bool is_last = i + 1 == commands.size();
            if (i > 0) {
                // Later chunks repeat only q and m. The terminal goes on collecting data while m
                // is 1, so exactly the last chunk must say 0.
                EXPECT_EQ(commands[i].keys, (std::map<std::string, std::string>{
                                                {"q", "2"}, {"m", is_last ? "0" : "1"}}));
            }
            EXPECT_LE(commands[i].payload.size(), 4096u);
            // Four base64 characters make three whole bytes, so chunks of a multiple of four can
            // be decoded one by one or joined, as here, with the same result.
            EXPECT_EQ(commands[i].payload.size() % 4, 0u);
            base64 += commands[i].payload;
        }

        EXPECT_EQ(wrong_dots(base64_decoded(base64), row.picture, row.layout), 0);
    }
}

// The RGB data that the commands carry, decompressed to `size` bytes.
std::vector<std::uint8_t> data_of(const std::vector<Command>& commands, std::size_t size) {
    std::string base64;
    for (const Command& command : commands) {
        base64 += command.payload;
    }
    return inflated(base64_decoded(base64), size);
}

// The PNG that a whole image's commands carry.
std::vector<std::uint8_t> png_of_image(const host::Picture& picture, const Layout& layout) {
    std::string bytes;
    host::append_kitty_image(picture, layout, bytes);
    std::string base64;
    for (const Command& command : parse_commands(bytes)) {
        base64 += command.payload;
    }
    return base64_decoded(base64);
}

// A colour key changes the background and the border of what is mostly background: the image
// holds the colours shown and no more, the border's first, in as few bits a dot as they need.
TEST(KittyGraphics, SendsTheColoursShownTheBordersFirstInTheFewestBits) {
    host::Picture line;
    line.colours = {4, 15, 2, 5};
    line.border = 4;
    for (int x = 100; x < 200; ++x) {
        // Pixels are stored row by row, so this draws columns 100 to 199 of row 50 in value 1,
        // colour 15. The rest stays at value 0, colour 4. No pixel uses the values for colours 2
        // and 5, so these must not turn up in the palette.
        line.pixels[static_cast<std::size_t>(50 * pc::surface_width + x)] = 1;
    }
    host::Picture framed_otherwise = line;
    framed_otherwise.border = 1;
    struct Case {
        const char* name;
        host::Picture picture;
        std::vector<std::uint8_t> palette;  // colour numbers
        // A PNG palette image has 1, 2, 4 or 8 bits a dot. Two colours fit in 1 bit and three need
        // 2, while five need 3 and so get 4.
        int bit_depth;
    };
    // The border's colour comes first and the others follow in the order of the pixel values, each
    // colour once. In the last row the values show 1, 14, 1, 14 within a border of 14, which
    // leaves the palette 14, 1.
    const Case cases[] = {
        {"one colour", host::Picture{}, {0}, 1},
        {"a line on the background", line, {4, 15}, 1},
        {"a line on the background in another border", framed_otherwise, {1, 4, 15}, 2},
        {"four colours in a fifth", patterned_picture({1, 14, 4, 15}, 9), {9, 1, 14, 4, 15}, 4},
        {"four values in two colours", patterned_picture({1, 14, 1, 14}, 14), {14, 1}, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Layout layout{3, 3, 7, 5, 8, 4};
        const std::vector<std::uint8_t> png = png_of_image(row.picture, layout);
        // The signature, then IHDR (its bit depth at 24), then PLTE (its length at 33, its
        // entries from 41).
        ASSERT_GT(png.size(), 41u);
        EXPECT_EQ(png[24], row.bit_depth);
        std::vector<std::uint8_t> expected_entries;
        for (const std::uint8_t colour : row.palette) {
            const host::Rgb rgb = host::adapter_colours[colour];
            expected_entries.insert(expected_entries.end(), {rgb.red, rgb.green, rgb.blue});
        }
        // The length is four bytes, highest first, so byte 36 is the lowest of them; five colours
        // of three bytes make 15, which fits in it. A mismatch ends the test here, before the
        // length is used to copy entries.
        ASSERT_EQ(png[36], expected_entries.size());
        EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 41, png.begin() + 41 + png[36]),
                  expected_entries);
        EXPECT_EQ(wrong_dots(png, row.picture, layout), 0);
    }
}

TEST(KittyGraphics, AnAreaEditsTheImageInPlaceWithThePicturesDotsThere) {
    const host::Picture picture = patterned_picture({1, 14, 4, 15}, 9);
    const Layout layout{3, 3, 7, 5, 8, 4};
    // Areas are in dots of the whole image, border included, here 975 x 609. The first is a single
    // dot of the border. The second starts at the picture's column (10 - 7) / 3 = 1 and straddles
    // its first two rows, which meet between the dots 7 and 8. The third is a strip across the
    // full width, and the last reaches the bottom right corner: 500 + 475 = 975 and 300 + 309 =
    // 609.
    const host::Rectangle areas[] = {
        {0, 0, 1, 1}, {10, 7, 3, 3}, {0, 0, layout.width(), 2}, {500, 300, 475, 309}};
    for (const host::Rectangle& area : areas) {
        SCOPED_TRACE(testing::Message()
                     << area.x << "," << area.y << " " << area.width << "x" << area.height);
        std::string bytes;
        host::append_kitty_area(picture, layout, area, bytes);
        const std::vector<Command> commands = parse_commands(bytes);
        ASSERT_FALSE(commands.empty());
        // A whole image is written as well, just to learn its id: the edit must name the same one
        // or it would not reach the image on the screen.
        std::string image;
        host::append_kitty_image(picture, layout, image);
        const std::map<std::string, std::string> expected_keys = {
            {"a", "f"},
            {"r", "1"},
            {"x", std::to_string(area.x)},
            {"y", std::to_string(area.y)},
            {"f", "24"},
            {"o", "z"},
            {"s", std::to_string(area.width)},
            {"v", std::to_string(area.height)},
            {"i", parse_commands(image).front().keys.at("i")},
            {"q", "2"},
            {"m", commands.size() > 1 ? "1" : "0"},
        };
        EXPECT_EQ(commands.front().keys, expected_keys);

        const auto size = static_cast<std::size_t>(3 * area.width * area.height);
        const std::vector<std::uint8_t> rgb = data_of(commands, size);
        // The loops below index by the area's size, so data of another length has to stop the test
        // first.
        ASSERT_EQ(rgb.size(), size);
        int wrong_dots = 0;
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const std::uint8_t* dot = &rgb[static_cast<std::size_t>(3 * (y * area.width + x))];
                // The data counts from the area's own corner, and expected_dot from the image's;
                // adding area.x and area.y joins the two.
                const host::Rgb expected =
                    host::adapter_colours[expected_dot(picture, layout, area.x + x, area.y + y)];
                wrong_dots += host::Rgb{dot[0], dot[1], dot[2]} != expected;
            }
        }
        EXPECT_EQ(wrong_dots, 0);
    }
}

TEST(KittyGraphics, EachImageReplacesTheOneBefore) {
    std::string first;
    std::string second;
    const Layout layout{1, 1, 1, 1, 1, 1};
    host::append_kitty_image(patterned_picture({0, 1, 2, 3}, 4), layout, first);
    host::append_kitty_image(patterned_picture({4, 5, 6, 7}, 8), layout, second);
    const auto first_keys = parse_commands(first).front().keys;
    const auto second_keys = parse_commands(second).front().keys;
    EXPECT_EQ(first_keys.at("i"), second_keys.at("i"));
    EXPECT_EQ(first_keys.at("p"), second_keys.at("p"));

    std::string deletion;
    host::append_kitty_deletion(deletion);
    const std::vector<Command> commands = parse_commands(deletion);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.front().keys,
              (std::map<std::string, std::string>{
                  {"a", "d"}, {"d", "I"}, {"i", first_keys.at("i")}, {"q", "2"}}));
}

}  // namespace
