#include "host/terminal_picture/kitty_graphics.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "decimal.hpp"
#include "host/image/compressor.hpp"
#include "host/image/png_image.hpp"
#include "host/picture/colours.hpp"

namespace host {
namespace {

// "PENT" in ASCII: an id unlikely to be taken by another program's image in the same terminal.
constexpr int image_id = 0x50454E54;
// The ids of the patches follow it.
constexpr int first_patch_id = image_id + 1;
// The most data one chunk carries: 4096 bytes once base64-encoded.
constexpr std::size_t chunk_size = 3072;
// The fastest level: a frame is due at once, and the repeated rows of a scaled picture compress
// well even so.
constexpr int compression_level = Z_BEST_SPEED;
constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The colours the framed picture shows, each once, as the entries of a PNG's palette: the
// border's first, then those of the pixel values the picture holds. The dots of the border and
// of a picture's background then are entry 0, and their rows, with the filter byte 0 each starts
// with, one run of zero bytes, which compresses to almost nothing.
class ShownPalette {
  public:
    explicit ShownPalette(const Picture& picture) {
        std::array<bool, 4> is_held{};
        for (const std::uint8_t value : picture.pixels) {
            is_held[value] = true;
        }
        add(picture.border);
        for (std::size_t value = 0; value < is_held.size(); ++value) {
            if (is_held[value]) {
                add(picture.colours[value]);
            }
        }
    }

    std::span<const Rgb> colours() const { return colours_; }

    // Turns colour numbers into the entries that show them.
    void number(std::span<std::uint8_t> dots) const {
        for (std::uint8_t& dot : dots) {
            dot = entry_of_[dot];
        }
    }

  private:
    void add(std::uint8_t colour) {
        const auto found = std::ranges::find(colours_, adapter_colours[colour]);
        entry_of_[colour] = static_cast<std::uint8_t>(found - colours_.begin());
        if (found == colours_.end()) {
            colours_.push_back(adapter_colours[colour]);
        }
    }

    std::vector<Rgb> colours_;
    std::array<std::uint8_t, adapter_colours.size()> entry_of_{};
};

// The picture scaled and framed by `layout` as an indexed PNG of the colours it shows.
std::vector<std::uint8_t> framed_png(const Picture& picture, const Layout& layout) {
    const ShownPalette palette(picture);
    const auto width = static_cast<std::size_t>(layout.width());
    std::vector<std::uint8_t> dots(width * static_cast<std::size_t>(layout.height()));
    for (int y = 0; y < layout.height(); ++y) {
        const auto row = std::span(dots).subspan(static_cast<std::size_t>(y) * width, width);
        scale_row(picture, layout, y, row);
        palette.number(row);
    }
    return png_of({.width = layout.width(),
                   .height = layout.height(),
                   .pixels = dots,
                   .palette = palette.colours()});
}

// The RGB of the dots of `area`, row by row, compressed.
std::vector<std::uint8_t> compressed_rgb(const Picture& picture, const Layout& layout,
                                         const Rectangle& area) {
    const auto width = static_cast<std::size_t>(area.width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(layout.width()));
    std::vector<std::uint8_t> rgb_row(3 * width);
    Compressor compressor(compression_level);
    for (int y = area.y; y < area.y + area.height; ++y) {
        scale_row(picture, layout, y, row);
        for (std::size_t x = 0; x < width; ++x) {
            const Rgb rgb = adapter_colours[row[static_cast<std::size_t>(area.x) + x]];
            rgb_row[3 * x] = rgb.red;
            rgb_row[3 * x + 1] = rgb.green;
            rgb_row[3 * x + 2] = rgb.blue;
        }
        compressor.add(rgb_row);
    }
    return compressor.finish();
}

void append_base64(std::span<const std::uint8_t> bytes, std::string& out) {
    const auto append_digits = [&](std::uint32_t group, int count) {
        for (int shift = 18; count > 0; shift -= 6, --count) {
            out += base64_digits[group >> shift & 0x3F];
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        append_digits(
            std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2], 4);
    }
    if (bytes.size() - i == 1) {
        append_digits(std::uint32_t{bytes[i]} << 16, 2);
        out += "==";
    } else if (bytes.size() - i == 2) {
        append_digits(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8, 3);
        out += '=';
    }
}

void append_key(std::string_view key, int value, std::string& out) {
    out += key;
    append_decimal(out, value);
    out += ',';
}

// Appends `data` in chunks, the first with `first_keys`, each asking for no reply (q=2), which
// would otherwise arrive as input.
void append_chunks(std::string_view first_keys, std::span<const std::uint8_t> data,
                   std::string& out) {
    for (std::size_t start = 0; start < data.size(); start += chunk_size) {
        out += "\x1B_G";
        if (start == 0) {
            out += first_keys;
        }
        out += start + chunk_size < data.size() ? "q=2,m=1;" : "q=2,m=0;";
        append_base64(data.subspan(start, std::min(chunk_size, data.size() - start)), out);
        out += "\x1B\\";
    }
}

}  // namespace

// Transmits and places (a=T) the image, a PNG (f=100), as placement 1, leaving the cursor where it
// is (C=1).
void append_kitty_image(const Picture& picture, const Layout& layout, std::string& out) {
    std::string keys = "a=T,f=100,";
    append_key("i=", image_id, keys);
    keys += "p=1,C=1,";
    append_chunks(keys, framed_png(picture, layout), out);
}

// Edits (a=f) the image's first frame (r=1), the one shown, at the area's left and top (x, y).
void append_kitty_area(const Picture& picture, const Layout& layout, const Rectangle& area,
                       std::string& out) {
    std::string keys = "a=f,r=1,";
    append_key("x=", area.x, keys);
    append_key("y=", area.y, keys);
    // 24-bit RGB (f=24), zlib-compressed (o=z).
    keys += "f=24,o=z,";
    append_key("s=", area.width, keys);
    append_key("v=", area.height, keys);
    append_key("i=", image_id, keys);
    append_chunks(keys, compressed_rgb(picture, layout, area), out);
}

// Transmits and places (a=T) the patch as placement 1 of an image of its own, 24-bit RGB (f=24),
// zlib-compressed (o=z), `offset` dots into the cursor's cell (X, Y), leaving the cursor where it
// is (C=1).
void append_kitty_patch(const Picture& picture, const Layout& layout, const Rectangle& area,
                        Size offset, int patch, std::string& out) {
    std::string keys = "a=T,f=24,o=z,";
    append_key("s=", area.width, keys);
    append_key("v=", area.height, keys);
    append_key("i=", first_patch_id + patch, keys);
    keys += "p=1,C=1,";
    append_key("X=", offset.width, keys);
    append_key("Y=", offset.height, keys);
    append_chunks(keys, compressed_rgb(picture, layout, area), out);
}

void append_kitty_deletion(std::string& out) {
    out += "\x1B_Ga=d,d=I,i=";
    append_decimal(out, image_id);
    out += ",q=2\x1B\\";
}

}  // namespace host
