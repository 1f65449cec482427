#pragma once

#include <string>

#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/picture.hpp"

namespace host {

// The dot rows of one band of a sixel image.
inline constexpr int sixel_band_height = 6;

// Appends a sixel image (ESC P q ... ESC \) of the dots of `area` of a picture scaled and framed
// by `layout`: raster attributes with square pixels, a colour register for each colour that area
// shows (the colour number is the register), then bands six dots tall, each colour's dots
// run-length compressed.
void append_sixel(const Picture& picture, const Layout& layout, const Rectangle& area,
                  std::string& out);

}  // namespace host
