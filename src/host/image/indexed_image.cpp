#include "host/image/indexed_image.hpp"

#include "host/picture/monitor_shape.hpp"

namespace host {
namespace {

// As many pixels across a unit as a pixel is tall, and down it as a pixel is wide, so that each
// pixel has the monitor's shape.
constexpr auto pixels_across_a_unit = static_cast<std::uint32_t>(pixel_shape.height);
constexpr auto pixels_down_a_unit = static_cast<std::uint32_t>(pixel_shape.width);

}  // namespace

IndexedImage indexed_image(const ShownPicture& picture) {
    return {pc::surface_width, pc::surface_height,   picture.pixels,
            picture.colours,   pixels_across_a_unit, pixels_down_a_unit};
}

}  // namespace host
