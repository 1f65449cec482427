/*
 * Draws a small arrow from rows of text into shared memory once, commits it to a surface of its
 * own, and afterwards only hands that surface to the compositor whenever a pointer needs its
 * image. If the memory cannot be had, the object still works but gives the pointer no image.
 */
#include "pointer_arrow.hpp"

#include <sys/mman.h>

#include <optional>
#include <string_view>

#include "shared_memory_buffers.hpp"

namespace host::sdl_window {
namespace {

// The arrow, its tip the pointer's hot spot: X its black outline, . its white inside, blanks
// clear.
constexpr std::string_view arrow[] = {
    "X           ",  //
    "XX          ",  //
    "X.X         ",  //
    "X..X        ",  //
    "X...X       ",  //
    "X....X      ",  //
    "X.....X     ",  //
    "X......X    ",  //
    "X.......X   ",  //
    "X........X  ",  //
    "X.....XXXXX ",  //
    "X..X..X     ",  //
    "X.X X..X    ",  //
    "XX  X..X    ",  //
    "X    X..X   ",  //
    "     X..X   ",  //
    "      XX    ",  //
};
// 12 by 17 pixels here. The width comes from the first row alone, so every row must be equally
// long: the drawing loop fills the buffer without a break, 204 pixels in all, and a longer row
// would write past its end.
constexpr Size arrow_size{static_cast<int>(arrow[0].size()), static_cast<int>(std::size(arrow))};

// ARGB8888, its alpha premultiplied.
constexpr std::uint32_t argb_of(char mark) {
    switch (mark) {
        case 'X':
            return 0xFF000000;
        case '.':
            return 0xFFFFFFFF;
        default:
            return 0;
    }
}

}  // namespace

PointerArrow::PointerArrow(wl_compositor* compositor, wl_shm* shm)
    : surface_(wl_compositor_create_surface(compositor)) {
    // The mapping is needed only while drawing, whereas the buffer is kept for as long as the
    // arrow lives.
    const std::optional<MappedBuffer> mapped =
        map_shared_memory_buffer(shm, arrow_size, WL_SHM_FORMAT_ARGB8888);
    if (!mapped) {
        return;
    }
    std::uint32_t* pixel = mapped->pixels;
    for (const std::string_view row : arrow) {
        for (const char mark : row) {
            *pixel++ = argb_of(mark);
        }
    }
    // The compositor keeps its own mapping.
    ::munmap(mapped->pixels, mapped->bytes);
    buffer_ = mapped->buffer;
    // Attaching and damaging only prepare the new content; the commit makes it take effect.
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, arrow_size.width, arrow_size.height);
    wl_surface_commit(surface_);
}

PointerArrow::~PointerArrow() {
    // The surface goes first, so that the buffer is no longer attached to it when destroyed.
    wl_surface_destroy(surface_);
    if (buffer_) {
        wl_buffer_destroy(buffer_);
    }
}

void PointerArrow::show(wl_pointer* pointer, std::uint32_t serial) const {
    // A null surface hides the pointer. The hot spot 0, 0 is the top left pixel, where the arrow
    // has its tip.
    wl_pointer_set_cursor(pointer, serial, buffer_ ? surface_ : nullptr, 0, 0);
}

}  // namespace host::sdl_window
