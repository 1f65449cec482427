#include "host/sdl_window/presenter.hpp"

#include <string_view>

namespace host::sdl_window {
namespace {

constexpr int bytes_a_pixel = 4;

// The window system's framebuffer, updated only where the picture changed: on X11 nothing else
// is sent.
class FramebufferPresenter : public Presenter {
  public:
    explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}
    ~FramebufferPresenter() override { SDL_FreeSurface(canvas_surface_); }
    FramebufferPresenter(const FramebufferPresenter&) = delete;
    FramebufferPresenter& operator=(const FramebufferPresenter&) = delete;

    std::optional<Size> output_size() override {
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        return surface ? std::optional<Size>({surface->w, surface->h}) : std::nullopt;
    }

    void show(const std::uint32_t* canvas, Size size, Rectangle changed) override {
        SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
        if (!window_surface || !wrap(canvas, size)) {
            return;
        }
        SDL_Rect area{changed.x, changed.y, changed.width, changed.height};
        SDL_BlitSurface(canvas_surface_, &area, window_surface, &area);
        SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }

  private:
    // An SDL surface over the canvas's pixels, made again when they moved or changed size.
    bool wrap(const std::uint32_t* canvas, Size size) {
        if (!canvas_surface_ || canvas_surface_->pixels != canvas ||
            canvas_surface_->w != size.width || canvas_surface_->h != size.height) {
            SDL_FreeSurface(canvas_surface_);
            canvas_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(canvas), size.width, size.height, 32,
                size.width * bytes_a_pixel, SDL_PIXELFORMAT_RGB888);
        }
        return canvas_surface_ != nullptr;
    }

    SDL_Window* window_;
    SDL_Surface* canvas_surface_ = nullptr;
};

// One streaming texture of the canvas, at the renderer's output size in pixels (the output's
// scale on HiDPI screens): where SDL's driver has no window framebuffer of its own (Wayland).
class TexturePresenter : public Presenter {
  public:
    explicit TexturePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TexturePresenter() override {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    std::optional<Size> output_size() override {
        Size size{};
        if (SDL_GetRendererOutputSize(renderer_, &size.width, &size.height) != 0 ||
            size.width <= 0 || size.height <= 0) {
            return std::nullopt;
        }
        return size;
    }

    void show(const std::uint32_t* canvas, Size size, Rectangle changed) override {
        if (!fit_texture(size)) {
            return;
        }
        const SDL_Rect area{changed.x, changed.y, changed.width, changed.height};
        SDL_UpdateTexture(texture_, &area, canvas + changed.y * size.width + changed.x,
                          size.width * bytes_a_pixel);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

  private:
    bool fit_texture(Size size) {
        if (!texture_ || size != texture_size_) {
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
            texture_size_ = size;
        }
        return texture_ != nullptr;
    }

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    Size texture_size_{};
};

}  // namespace

std::unique_ptr<Presenter> Presenter::for_window(SDL_Window* window) {
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
        return std::make_unique<FramebufferPresenter>(window);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        return nullptr;
    }
    return std::make_unique<TexturePresenter>(renderer);
}

}  // namespace host::sdl_window
