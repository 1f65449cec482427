#pragma once

#include <string>
#include <vector>

#include "host/picture/shown_picture.hpp"

namespace icon {

// An icon file for Windows of the picture's plain icon (the square around its drawing) in each of
// `sizes`, none above 256: a header, an entry for each image (its size, 0 for 256, and where its
// bytes are), then the images, as Windows' own icon files have them: 32-bit bitmaps, and the
// 256 one as a PNG file, which Windows reads since Vista.
std::string windows_icon_file(const host::ShownPicture& picture, const std::vector<int>& sizes);

}  // namespace icon
