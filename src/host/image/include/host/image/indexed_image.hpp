#pragma once

#include "host/image/png_image.hpp"
#include "host/picture/shown_picture.hpp"

namespace host {

// The shown picture as an indexed image: its four colours, its pixels 1.2 times as tall as wide.
IndexedImage indexed_image(const ShownPicture& picture);

}  // namespace host
