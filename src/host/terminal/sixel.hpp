#pragma once

#include <string>

#include "host/terminal/layout.hpp"
#include "host/terminal/picture.hpp"

namespace host {

// Appends a sixel image (ESC P q ... ESC \) of the picture scaled and framed by `layout`: raster
// attributes with square pixels, a colour register for each colour in use (the colour number is
// the register), then bands six dots tall, each colour's dots run-length compressed.
void append_sixel(const Picture& picture, const Layout& layout, std::string& out);

}  // namespace host
