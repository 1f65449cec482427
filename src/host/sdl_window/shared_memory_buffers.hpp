#pragma once

#include <wayland-client.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/picture/painter.hpp"

namespace host::sdl_window {

// A buffer in memory shared with the compositor, and its pixels mapped for the program: `bytes`
// long, each pixel 32 bits, row after row without a gap. The owner destroys the buffer and
// unmaps the pixels.
struct MappedBuffer {
    wl_buffer* buffer;
    std::uint32_t* pixels;
    std::size_t bytes;
};

// A buffer `size` large in `format`, made from `shm`, its events on `shm`'s queue; none when the
// memory cannot be had.
std::optional<MappedBuffer> map_shared_memory_buffer(wl_shm* shm, Size size, wl_shm_format format);

class SharedMemoryBuffer;

// A surface's picture in at most two buffers of memory shared with the compositor (wl_shm,
// XRGB8888): while the compositor holds the one that shows the newest picture, the next is
// painted into the other, once the compositor released that one, brought up to date first. Both
// held (a compositor that keeps the picture shown until the next one comes, and has not read that
// one yet): nothing is painted until one is released. The buffers' releases come on the queue
// of `shm`, whose owner dispatches it.
class SharedMemoryBuffers {
  public:
    explicit SharedMemoryBuffers(wl_shm* shm);
    ~SharedMemoryBuffers();
    SharedMemoryBuffers(const SharedMemoryBuffers&) = delete;
    SharedMemoryBuffers& operator=(const SharedMemoryBuffers&) = delete;

    // The pixels to paint on now, `size` large; they hold the newest picture unless the size
    // changed. None while both buffers are held, or when the memory cannot be had.
    std::optional<Canvas> canvas(Size size);
    // Attaches the buffer last given by `canvas` to `surface` and commits it, the `changed` part
    // (in buffer pixels) damaged.
    void show(wl_surface* surface, Rectangle changed);

  private:
    SharedMemoryBuffer* free_buffer();

    wl_shm* shm_;
    Size size_{};
    std::array<std::unique_ptr<SharedMemoryBuffer>, 2> buffers_;
    std::size_t newest_ = 0;
};

}  // namespace host::sdl_window
