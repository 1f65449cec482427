#include "host/sdl_window/presenter.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include "shared_memory_presenter.hpp"

namespace host::sdl_window {
namespace {

constexpr int bytes_a_pixel = 4;

// SDL's window surface, when it holds 0x00RRGGBB pixels: on X11 it is the image that the X
// server shows, in memory shared with it where the server can, and updating a part of the window
// sends only that part.
SDL_Surface* xrgb_window_surface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && surface->format->format == SDL_PIXELFORMAT_RGB888 ? surface : nullptr;
}

// The window system's framebuffer: the picture is painted straight into it.
class FramebufferPresenter : public Presenter {
  public:
    explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}

    std::optional<Canvas> canvas() override {
        SDL_Surface* surface = xrgb_window_surface(window_);
        if (!surface) {
            return std::nullopt;
        }
        return Canvas{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                      surface->pitch / bytes_a_pixel};
    }

    void show(Rectangle changed) override {
        const SDL_Rect area{changed.x, changed.y, changed.width, changed.height};
        SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }

  private:
    SDL_Window* window_;
};

// A canvas of the presenter's own, sent as one streaming texture at the renderer's output size in
// pixels (the output's scale on HiDPI screens): where the window system shares no pixels with
// the program (a Linux console's graphics device).
class TexturePresenter : public Presenter {
  public:
    explicit TexturePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TexturePresenter() override {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    std::optional<Canvas> canvas() override {
        Size size{};
        if (SDL_GetRendererOutputSize(renderer_, &size.width, &size.height) != 0 ||
            size.width <= 0 || size.height <= 0 || !fit(size)) {
            return std::nullopt;
        }
        return Canvas{pixels_.data(), size.width, size.height, size.width};
    }

    void show(Rectangle changed) override {
        const SDL_Rect area{changed.x, changed.y, changed.width, changed.height};
        SDL_UpdateTexture(
            texture_, &area,
            pixels_.data() + static_cast<std::ptrdiff_t>(changed.y) * size_.width + changed.x,
            size_.width * bytes_a_pixel);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

  private:
    // The canvas and the texture `size` large, made again when the size changed.
    bool fit(Size size) {
        if (!texture_ || size != size_) {
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
            pixels_.assign(
                static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
            size_ = size;
        }
        return texture_ != nullptr;
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    // The canvas, as painted, `size_` large, top row first.
    std::vector<std::uint32_t> pixels_;
    Size size_{};
};

}  // namespace

std::unique_ptr<Presenter> Presenter::for_window(SDL_Window* window) {
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver == "x11" && xrgb_window_surface(window)) {
        return std::make_unique<FramebufferPresenter>(window);
    }
    if (driver == "wayland") {
        if (std::unique_ptr<Presenter> presenter = shared_memory_presenter(window)) {
            return presenter;
        }
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        return nullptr;
    }
    return std::make_unique<TexturePresenter>(renderer);
}

}  // namespace host::sdl_window
