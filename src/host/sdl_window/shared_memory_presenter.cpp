// SDL's window-manager info shows the Wayland objects behind the window.
#define SDL_VIDEO_DRIVER_WAYLAND
#include "shared_memory_presenter.hpp"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "shared_memory_buffers.hpp"

namespace host::sdl_window {
namespace {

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

// The picture in shared-memory buffers attached to SDL's surface of the window.
class SharedMemoryPresenter : public Presenter {
  public:
    SharedMemoryPresenter(SDL_Window* window, wl_display* display, wl_surface* surface,
                          std::unique_ptr<SharedMemoryGlobal> global)
        : window_(window),
          display_(display),
          surface_(surface),
          global_(std::move(global)),
          buffers_(global_->shm()) {}

    std::optional<Canvas> canvas() override {
        global_->dispatch_read_events();
        // SDL sets the surface's buffer scale (or its viewport) for this size.
        Size size{};
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
        return buffers_.canvas(size);
    }

    void show(Rectangle changed) override {
        buffers_.show(surface_, changed);
        wl_display_flush(display_);
    }

  private:
    SDL_Window* window_;
    wl_display* display_;
    wl_surface* surface_;
    std::unique_ptr<SharedMemoryGlobal> global_;
    // Destroyed before the global, whose queue their events go to.
    SharedMemoryBuffers buffers_;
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
