#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

#include "host/picture/painter.hpp"

namespace host::sdl_window {

// Where the window's picture is painted (0x00RRGGBB pixels) to be seen.
class Presenter {
  public:
    // The pixels that the window system shows where it shares them with the program: the
    // window's framebuffer (X11) or buffers in shared memory (Wayland); else a canvas of the
    // presenter's own, sent through a renderer.
    static std::unique_ptr<Presenter> for_window(SDL_Window* window);
    virtual ~Presenter() = default;

    // The pixels to paint on now, as large as the window is in pixels; they hold what was
    // painted on them last unless their size changed. None while there is nothing to paint on.
    virtual std::optional<Canvas> canvas() = 0;
    // Shows the `changed` part of the canvas; the rest is as shown last.
    virtual void show(Rectangle changed) = 0;
};

}  // namespace host::sdl_window
