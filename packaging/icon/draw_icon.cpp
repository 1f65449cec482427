// pentrail_draw_icon KEYS FOLDER SIZE...: runs the program on the keys of the file KEYS, as if
// they were its redirected standard input, and writes the square part of its picture around
// what it drew as FOLDER/pentrail-SIZE.png for each SIZE: the program's icon, drawn by itself.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/save/png_image.hpp"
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

void write_icon(const host::ShownPicture& picture, icon::SquareArea area, int size,
                const std::filesystem::path& file) {
    const std::vector<std::uint8_t> pixels = icon::square_icon(picture, area, size);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "wb"),
                                                                 &std::fclose);
    if (!stream || !host::write_png(stream.get(), {size, size, pixels, picture.colours}) ||
        std::fflush(stream.get()) != 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: pentrail_draw_icon KEYS FOLDER SIZE...\n", stderr);
        return 2;
    }
    try {
        const host::ShownPicture picture = icon::KeyFileMachine(contents_of(argv[1])).run_program();
        const icon::SquareArea area = icon::drawn_area(picture);
        const std::filesystem::path folder = argv[2];
        for (int i = 3; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            write_icon(picture, area, size, folder / ("pentrail-" + std::to_string(size) + ".png"));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pentrail_draw_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
