#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "host/picture/painter.hpp"

namespace host::sdl_window {

// Where the window's painted canvas (0x00RRGGBB pixels, as wide as its pitch) goes to be seen.
class Presenter {
  public:
    // The window system's own framebuffer where SDL offers one (X11), else a renderer.
    static std::unique_ptr<Presenter> for_window(SDL_Window* window);
    virtual ~Presenter() = default;

    // The size in pixels that the canvas must have now; none while there is nothing to show on.
    virtual std::optional<Size> output_size() = 0;
    // Shows the `changed` part of the canvas; the rest is as shown last.
    virtual void show(const std::uint32_t* canvas, Size size, Rectangle changed) = 0;
};

}  // namespace host::sdl_window
