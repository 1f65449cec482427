#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace host::sdl_window {

// The pointer's image over the window: an arrow of the program's own, drawn once into memory
// shared with the compositor, which shows no pointer over a window that sets none. Without a
// cursor theme, which would load every image of the theme.
class PointerArrow {
  public:
    PointerArrow(wl_compositor* compositor, wl_shm* shm);
    ~PointerArrow();
    PointerArrow(const PointerArrow&) = delete;
    PointerArrow& operator=(const PointerArrow&) = delete;

    // Shows the arrow as `pointer`'s image, at the pointer's entry `serial`.
    void show(wl_pointer* pointer, std::uint32_t serial) const;

  private:
    wl_surface* surface_;
    // None when the memory could not be had: the pointer then has no image.
    wl_buffer* buffer_ = nullptr;
};

}  // namespace host::sdl_window
