// SDL's window-manager info shows the Wayland objects behind the window.
#define SDL_VIDEO_DRIVER_WAYLAND
#include "shared_memory_presenter.hpp"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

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

// One buffer of the window's pixels in memory shared with the compositor, which may read it from
// when it is attached until it tells that it released it.
class Buffer {
  public:
    // A buffer `size` large from `shm`, its events on `shm`'s queue; none when the memory cannot
    // be had.
    static std::unique_ptr<Buffer> make(wl_shm* shm, Size size) {
        const int stride = size.width * bytes_a_pixel;
        const std::size_t bytes =
            static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
        if (bytes > INT32_MAX) {
            return nullptr;
        }
        const int fd = ::memfd_create("pentrail-window", MFD_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        void* pixels = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0
                           ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        if (pixels == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        // The client library sends a copy of the descriptor.
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride,
                                                      WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        return std::unique_ptr<Buffer>(
            new Buffer(buffer, static_cast<std::uint32_t*>(pixels), bytes, size));
    }
    ~Buffer() {
        wl_buffer_destroy(buffer_);
        ::munmap(pixels_, bytes_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    Canvas canvas() const { return {pixels_, size_.width, size_.height, size_.width}; }
    wl_buffer* buffer() const { return buffer_; }
    bool is_held() const { return is_held_; }
    void note_attached() { is_held_ = true; }

    // `area` was painted into the other buffer.
    void fall_behind(Rectangle area) { behind_ = enclosing(behind_, area); }
    // Copies from `newer`, the buffer with the newest picture, what it shows and this one does
    // not; nothing where there is none.
    void catch_up_with(const Buffer* newer) {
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
    Buffer(wl_buffer* buffer, std::uint32_t* pixels, std::size_t bytes, Size size)
        : buffer_(buffer), pixels_(pixels), bytes_(bytes), size_(size) {
        wl_buffer_add_listener(buffer_, &listener, this);
    }
    static void release(void* buffer, wl_buffer*) {
        static_cast<Buffer*>(buffer)->is_held_ = false;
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

// The compositor's wl_shm, bound on a queue of the presenter's own: the buffers' events are
// dispatched only when the presenter looks for them, not by SDL's pump, which dispatches its
// own queue.
class SharedMemoryGlobal {
  public:
    explicit SharedMemoryGlobal(wl_display* display)
        : display_(display),
          queue_(wl_display_create_queue(display)),
          wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
        registry_ = wl_display_get_registry(wrapper_);
        wl_registry_add_listener(registry_, &registry_listener, this);
        wl_display_roundtrip_queue(display_, queue_);
    }
    ~SharedMemoryGlobal() {
        if (shm_) {
            wl_shm_destroy(shm_);
        }
        wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(wrapper_);
        wl_event_queue_destroy(queue_);
    }
    SharedMemoryGlobal(const SharedMemoryGlobal&) = delete;
    SharedMemoryGlobal& operator=(const SharedMemoryGlobal&) = delete;

    // None when the compositor offers no wl_shm.
    wl_shm* shm() const { return shm_; }
    // Runs the handlers of the events already read for the queue: the buffers' releases.
    void dispatch_read_events() { wl_display_dispatch_queue_pending(display_, queue_); }

  private:
    static void take_global(void* global, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t) {
        auto* self = static_cast<SharedMemoryGlobal*>(global);
        if (!self->shm_ && std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
    }
    static void forget_global(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener registry_listener{take_global, forget_global};

    wl_display* display_;
    wl_event_queue* queue_;
    wl_display* wrapper_;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
};

// At most two buffers: while the compositor holds the one that shows the newest picture, the
// next is painted into the other, once the compositor released that one, brought up to date
// first. Both held (a compositor that keeps the picture shown until the next one comes, and has
// not read that one yet): nothing is painted until one is released.
class SharedMemoryPresenter : public Presenter {
  public:
    SharedMemoryPresenter(SDL_Window* window, wl_display* display, wl_surface* surface,
                          std::unique_ptr<SharedMemoryGlobal> global)
        : window_(window), display_(display), surface_(surface), global_(std::move(global)) {}

    std::optional<Canvas> canvas() override {
        global_->dispatch_read_events();
        // SDL sets the surface's buffer scale (or its viewport) for this size.
        Size size{};
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
        if (size.width <= 0 || size.height <= 0) {
            return std::nullopt;
        }
        if (size != size_) {
            buffers_ = {};
            size_ = size;
        }
        Buffer* buffer = free_buffer();
        return buffer ? std::optional<Canvas>(buffer->canvas()) : std::nullopt;
    }

    void show(Rectangle changed) override {
        Buffer& buffer = *buffers_[newest_];
        wl_surface_attach(surface_, buffer.buffer(), 0, 0);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
            WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(surface_, changed.x, changed.y, changed.width, changed.height);
        } else {
            wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
        }
        wl_surface_commit(surface_);
        wl_display_flush(display_);
        buffer.note_attached();
        if (const std::unique_ptr<Buffer>& other = buffers_[1 - newest_]) {
            other->fall_behind(changed);
        }
    }

  private:
    // The buffer with the newest picture while the compositor does not hold it, else the other,
    // made when first needed and brought up to date; none while both are held.
    Buffer* free_buffer() {
        for (const std::size_t index : {newest_, 1 - newest_}) {
            std::unique_ptr<Buffer>& buffer = buffers_[index];
            if (!buffer) {
                buffer = Buffer::make(global_->shm(), size_);
            }
            if (buffer && !buffer->is_held()) {
                buffer->catch_up_with(index != newest_ ? buffers_[newest_].get() : nullptr);
                newest_ = index;
                return buffer.get();
            }
        }
        return nullptr;
    }

    SDL_Window* window_;
    wl_display* display_;
    wl_surface* surface_;
    std::unique_ptr<SharedMemoryGlobal> global_;
    Size size_{};
    // Destroyed before the global, whose queue their events go to.
    std::array<std::unique_ptr<Buffer>, 2> buffers_;
    std::size_t newest_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> shared_memory_presenter(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return nullptr;
    }
    auto global = std::make_unique<SharedMemoryGlobal>(info.info.wl.display);
    if (!global->shm()) {
        return nullptr;
    }
    return std::make_unique<SharedMemoryPresenter>(window, info.info.wl.display,
                                                   info.info.wl.surface, std::move(global));
}

}  // namespace host::sdl_window
