#include "shared_memory_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace host::sdl_window {
namespace {

constexpr int bytes_a_pixel = 4;

// The smallest rectangle that holds both.
Rectangle enclosing(Rectangle a, Rectangle b) {
    if (a.is_empty()) {
        return b;
    }
    if (b.is_empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::optional<MappedBuffer> map_shared_memory_buffer(wl_shm* shm, Size size, wl_shm_format format) {
    const int stride = size.width * bytes_a_pixel;
    const std::size_t bytes =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
    if (bytes > INT32_MAX) {
        return std::nullopt;
    }
    const int fd = ::memfd_create("pentrail-window", MFD_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    void* pixels = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0
                       ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        ::close(fd);
        return std::nullopt;
    }
    // The client library sends a copy of the descriptor.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, format);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return MappedBuffer{buffer, static_cast<std::uint32_t*>(pixels), bytes};
}

// One buffer of the window's pixels in memory shared with the compositor, which may read it from
// when it is attached until it tells that it released it.
class SharedMemoryBuffer {
  public:
    // A buffer `size` large from `shm`, its events on `shm`'s queue; none when the memory cannot
    // be had.
    static std::unique_ptr<SharedMemoryBuffer> make(wl_shm* shm, Size size) {
        const std::optional<MappedBuffer> mapped =
            map_shared_memory_buffer(shm, size, WL_SHM_FORMAT_XRGB8888);
        if (!mapped) {
            return nullptr;
        }
        return std::unique_ptr<SharedMemoryBuffer>(
            new SharedMemoryBuffer(mapped->buffer, mapped->pixels, mapped->bytes, size));
    }
    ~SharedMemoryBuffer() {
        wl_buffer_destroy(buffer_);
        ::munmap(pixels_, bytes_);
    }
    SharedMemoryBuffer(const SharedMemoryBuffer&) = delete;
    SharedMemoryBuffer& operator=(const SharedMemoryBuffer&) = delete;

    Canvas canvas() const { return {pixels_, size_.width, size_.height, size_.width}; }
    wl_buffer* buffer() const { return buffer_; }
    bool is_held() const { return is_held_; }
    void note_attached() { is_held_ = true; }

    // `area` was painted into the other buffer.
    void fall_behind(Rectangle area) { behind_ = enclosing(behind_, area); }
    // Copies from `newer`, the buffer with the newest picture, what it shows and this one does
    // not; nothing where there is none.
    void catch_up_with(const SharedMemoryBuffer* newer) {
        if (newer) {
            const auto row_bytes = static_cast<std::size_t>(behind_.width) * sizeof(std::uint32_t);
            for (int y = behind_.y; y < behind_.y + behind_.height; ++y) {
                const std::ptrdiff_t start =
                    static_cast<std::ptrdiff_t>(y) * size_.width + behind_.x;
                std::memcpy(pixels_ + start, newer->pixels_ + start, row_bytes);
            }
        }
        behind_ = {};
    }

  private:
    SharedMemoryBuffer(wl_buffer* buffer, std::uint32_t* pixels, std::size_t bytes, Size size)
        : buffer_(buffer), pixels_(pixels), bytes_(bytes), size_(size) {
        wl_buffer_add_listener(buffer_, &listener, this);
    }
    static void release(void* buffer, wl_buffer*) {
        static_cast<SharedMemoryBuffer*>(buffer)->is_held_ = false;
    }
    static constexpr wl_buffer_listener listener{release};

    wl_buffer* buffer_;
    std::uint32_t* pixels_;
    std::size_t bytes_;
    Size size_;
    bool is_held_ = false;
    // What was painted into the other buffer since this one was painted last: all of it at first.
    Rectangle behind_{0, 0, size_.width, size_.height};
};

SharedMemoryBuffers::SharedMemoryBuffers(wl_shm* shm) : shm_(shm) {}

SharedMemoryBuffers::~SharedMemoryBuffers() = default;

std::optional<Canvas> SharedMemoryBuffers::canvas(Size size) {
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    if (size != size_) {
        buffers_ = {};
        size_ = size;
    }
    SharedMemoryBuffer* buffer = free_buffer();
    return buffer ? std::optional<Canvas>(buffer->canvas()) : std::nullopt;
}

void SharedMemoryBuffers::show(wl_surface* surface, Rectangle changed) {
    SharedMemoryBuffer& buffer = *buffers_[newest_];
    wl_surface_attach(surface, buffer.buffer(), 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >=
        WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(surface, changed.x, changed.y, changed.width, changed.height);
    } else {
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(surface);
    buffer.note_attached();
    if (const std::unique_ptr<SharedMemoryBuffer>& other = buffers_[1 - newest_]) {
        other->fall_behind(changed);
    }
}

// The buffer with the newest picture while the compositor does not hold it, else the other, made
// when first needed and brought up to date; none while both are held.
SharedMemoryBuffer* SharedMemoryBuffers::free_buffer() {
    for (const std::size_t index : {newest_, 1 - newest_}) {
        std::unique_ptr<SharedMemoryBuffer>& buffer = buffers_[index];
        if (!buffer) {
            buffer = SharedMemoryBuffer::make(shm_, size_);
        }
        if (buffer && !buffer->is_held()) {
            buffer->catch_up_with(index != newest_ ? buffers_[newest_].get() : nullptr);
            newest_ = index;
            return buffer.get();
        }
    }
    return nullptr;
}

}  // namespace host::sdl_window
