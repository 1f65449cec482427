#include "host/save/png_image.hpp"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace host {
namespace {

// libpng reports an error by a long jump back to here: nothing between the setjmp and the calls
// that may jump needs destroying.
bool write_image(png_structp png, png_infop info, std::FILE* file, const IndexedImage& image,
                 const png_color* palette) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), bit_depth_for(image.palette.size()),
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
    png_set_pHYs(png, info, image.across, image.down, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    // Rows hold one palette entry a byte; libpng packs them into the image's bit depth.
    png_set_packing(png);
    for (int row = 0; row < image.height; ++row) {
        png_write_row(png, image.pixels.data() + static_cast<std::ptrdiff_t>(row) * image.width);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool write_png(std::FILE* file, const IndexedImage& image) {
    std::vector<png_color> palette;
    for (const Rgb rgb : image.palette) {
        palette.push_back({rgb.red, rgb.green, rgb.blue});
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && write_image(png, info, file, image, palette.data());
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace host
