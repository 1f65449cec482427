#include "host/save/indexed_image.hpp"

namespace host {
namespace {

// The monitor showed the 320x200 picture at 4:3: each pixel 6 units tall for 5 wide.
constexpr std::uint32_t pixels_across_a_unit = 6;
constexpr std::uint32_t pixels_down_a_unit = 5;

}  // namespace

IndexedImage indexed_image(const ShownPicture& picture) {
    return {pc::surface_width, pc::surface_height,   picture.pixels,
            picture.colours,   pixels_across_a_unit, pixels_down_a_unit};
}

}  // namespace host
