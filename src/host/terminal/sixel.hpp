#pragma once

#include <string>

#include "host/terminal/layout.hpp"
#include "host/terminal/picture.hpp"

namespace host {

// The dot rows of one band of a sixel image.
inline constexpr int sixel_band_height = 6;

// Dot rows `first` up to `end` (not included) of a picture scaled and framed by a layout.
struct DotRows {
    int first;
    int end;
};

// Appends a sixel image (ESC P q ... ESC \) of dot rows `rows` of the picture scaled and framed by
// `layout`: raster attributes with square pixels, a colour register for each colour those rows
// show (the colour number is the register), then bands six dots tall, each colour's dots
// run-length compressed.
void append_sixel(const Picture& picture, const Layout& layout, DotRows rows, std::string& out);

}  // namespace host
