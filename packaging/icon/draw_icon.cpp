// pentrail_draw_icon KEYS FOLDER ICON...: runs the program on the keys of the file KEYS, as if
// they were its redirected standard input, and writes the square part of its picture around
// what it drew as FOLDER/pentrail-ICON.png for each ICON: the program's icon, drawn by itself.
// An ICON of SIZE is that square at SIZE x SIZE pixels; maskable-SIZE is the same as a maskable
// icon, for launchers that cut icons to a shape of their own; ico-SIZE-SIZE... writes
// FOLDER/pentrail.ico instead, an icon file of those sizes for Windows.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/image/png_image.hpp"
#include "icon/key_file_machine.hpp"
#include "icon/square_icon.hpp"

namespace {

std::string contents_of(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// An icon as the command line names it.
struct IconForm {
    bool maskable;
    int size;
};

int icon_size(std::string_view text, std::string_view name) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc{} || end != text.data() + text.size() || size < 1) {
        throw std::runtime_error("not an icon: " + std::string(name));
    }
    return size;
}

IconForm icon_form(std::string_view name) {
    constexpr std::string_view maskable_prefix = "maskable-";
    const bool maskable = name.starts_with(maskable_prefix);
    return {maskable, icon_size(maskable ? name.substr(maskable_prefix.size()) : name, name)};
}

constexpr std::string_view ico_prefix = "ico-";

// The sizes of an ico-SIZE-SIZE... name.
std::vector<int> ico_sizes(std::string_view name) {
    std::vector<int> sizes;
    std::string_view rest = name.substr(ico_prefix.size());
    for (;;) {
        const std::size_t dash = rest.find('-');
        sizes.push_back(icon_size(rest.substr(0, dash), name));
        if (dash == std::string_view::npos) {
            return sizes;
        }
        rest.remove_prefix(dash + 1);
    }
}

std::vector<std::uint8_t> icon_pixels(const host::ShownPicture& picture, IconForm form) {
    if (form.maskable) {
        return icon::maskable_icon(picture, icon::drawn_area(picture, icon::Margin::none),
                                   form.size);
    }
    return icon::square_icon(picture, icon::drawn_area(picture), form.size);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void write_png_icon(std::FILE* stream, const host::ShownPicture& picture, IconForm form) {
    const std::vector<std::uint8_t> pixels = icon_pixels(picture, form);
    if (!host::write_png(stream, {form.size, form.size, pixels, picture.colours}) ||
        std::fflush(stream) != 0) {
        throw std::runtime_error("cannot write an icon of " + std::to_string(form.size));
    }
}

void write_icon(const host::ShownPicture& picture, IconForm form,
                const std::filesystem::path& file) {
    const File stream(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
    write_png_icon(stream.get(), picture, form);
}

// The PNG file of a plain icon, in memory.
std::string png_icon(const host::ShownPicture& picture, int size) {
    const File stream(std::tmpfile(), &std::fclose);
    if (!stream) {
        throw std::runtime_error("cannot make a temporary file");
    }
    write_png_icon(stream.get(), picture, {false, size});
    std::string png(static_cast<std::size_t>(std::ftell(stream.get())), '\0');
    std::rewind(stream.get());
    if (std::fread(png.data(), 1, png.size(), stream.get()) != png.size()) {
        throw std::runtime_error("cannot read an icon back");
    }
    return png;
}

void append_little_endian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A plain icon as an icon file's bitmap: its header, with twice the height for the mask that
// follows the colours, its colours row by row from the bottom as blue, green, red and an opaque
// alpha, then the mask, all clear, its rows whole multiples of 32 bits.
std::string bitmap_icon(const host::ShownPicture& picture, int size) {
    constexpr std::uint32_t header_size = 40;
    constexpr std::uint32_t bits_per_pixel = 32;
    const std::vector<std::uint8_t> pixels = icon_pixels(picture, {false, size});
    const auto side = static_cast<std::uint32_t>(size);
    const std::uint32_t mask_row_bytes = (side + 31) / 32 * 4;
    std::string bitmap;
    append_little_endian(bitmap, header_size, 4);
    append_little_endian(bitmap, side, 4);
    append_little_endian(bitmap, 2 * side, 4);
    append_little_endian(bitmap, 1, 2);  // planes
    append_little_endian(bitmap, bits_per_pixel, 2);
    append_little_endian(bitmap, 0, 4);  // uncompressed
    append_little_endian(bitmap, side * side * 4 + side * mask_row_bytes, 4);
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

// An icon file for Windows: a header, an entry for each image (its size, 0 for 256, and where its
// bytes are), then the images, as Windows' own icons have them: bitmaps, and the largest as a PNG
// file, which Windows reads since Vista.
void write_ico(const host::ShownPicture& picture, const std::vector<int>& sizes,
               const std::filesystem::path& file) {
    constexpr std::uint32_t header_size = 6;
    constexpr std::uint32_t entry_size = 16;
    constexpr std::uint32_t icon_type = 1;
    constexpr std::uint32_t bits_per_pixel = 32;
    constexpr int largest = 256;
    std::string directory;
    std::string images;
    append_little_endian(directory, 0, 2);
    append_little_endian(directory, icon_type, 2);
    append_little_endian(directory, static_cast<std::uint32_t>(sizes.size()), 2);
    const auto images_offset = header_size + entry_size * static_cast<std::uint32_t>(sizes.size());
    for (const int size : sizes) {
        if (size > largest) {
            throw std::runtime_error("an icon file holds no icon above 256");
        }
        const std::string image =
            size == largest ? png_icon(picture, size) : bitmap_icon(picture, size);
        const auto side = static_cast<std::uint32_t>(size % 256);
        append_little_endian(directory, side, 1);
        append_little_endian(directory, side, 1);
        append_little_endian(directory, 0, 2);  // no palette of its own, and a reserved byte
        append_little_endian(directory, 1, 2);  // planes
        append_little_endian(directory, bits_per_pixel, 2);
        append_little_endian(directory, static_cast<std::uint32_t>(image.size()), 4);
        append_little_endian(directory, images_offset + static_cast<std::uint32_t>(images.size()),
                             4);
        images += image;
    }
    std::ofstream stream(file, std::ios::binary);
    stream << directory << images;
    if (!stream.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: pentrail_draw_icon KEYS FOLDER [maskable-]SIZE|ico-SIZE-SIZE...\n",
                   stderr);
        return 2;
    }
    try {
        const host::ShownPicture picture = icon::KeyFileMachine(contents_of(argv[1])).run_program();
        const std::filesystem::path folder = argv[2];
        for (int i = 3; i < argc; ++i) {
            const std::string name = argv[i];
            if (name.starts_with(ico_prefix)) {
                write_ico(picture, ico_sizes(name), folder / "pentrail.ico");
            } else {
                write_icon(picture, icon_form(name), folder / ("pentrail-" + name + ".png"));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pentrail_draw_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
