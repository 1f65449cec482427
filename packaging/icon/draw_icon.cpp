// pentrail_draw_icon KEYS FOLDER ICON...: runs the program on the keys of the file KEYS, as if
// they were its redirected standard input, and writes the square part of its picture around
// what it drew as FOLDER/pentrail-ICON.png for each ICON: the program's icon, drawn by itself.
// An ICON of SIZE is that square at SIZE x SIZE pixels; maskable-SIZE is the same as a maskable
// icon, for launchers that cut icons to a shape of their own; ico-SIZE-SIZE... writes
// FOLDER/pentrail.ico instead, an icon file of those sizes for Windows.
#include <charconv>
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
#include "icon/icon_file.hpp"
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

void write_icon(const host::ShownPicture& picture, IconForm form,
                const std::filesystem::path& file) {
    const std::vector<std::uint8_t> pixels = icon_pixels(picture, form);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "wb"),
                                                                 &std::fclose);
    if (!stream ||
        !host::write_png(stream.get(), {form.size, form.size, pixels, picture.colours}) ||
        std::fflush(stream.get()) != 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void write_ico(const host::ShownPicture& picture, const std::vector<int>& sizes,
               const std::filesystem::path& file) {
    std::ofstream stream(file, std::ios::binary);
    stream << icon::windows_icon_file(picture, sizes);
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
