#include "host/web/page_canvas.hpp"

#include <algorithm>

#include "browser.hpp"

namespace host {

void PageCanvas::present(const pc::VideoAdapter& video) {
    fit_to_canvas();
    const Rectangle painted =
        video.is_graphics_mode()
            ? painter_.paint(video.surface(), frame_colours(video, PixelFormat::rgba),
                             {pixels_.data(), width_, height_, width_})
            : paint_text_screen();
    const Rectangle shown = needs_full_present_ ? Rectangle{0, 0, width_, height_} : painted;
    if (!shown.is_empty()) {
        page_show_pixels(pixels_.data(), shown.x, shown.y, shown.width, shown.height);
    }
    presented_revision_ = video.revision();
    needs_full_present_ = false;
}

void PageCanvas::fit_to_canvas() {
    const int width = std::max(1, page_canvas_width());
    const int height = std::max(1, page_canvas_height());
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        needs_full_present_ = true;
    }
}

// The text screen has no text of its own (the console's text stands beside it): it is black.
Rectangle PageCanvas::paint_text_screen() {
    std::fill(pixels_.begin(), pixels_.end(), pixel_of(adapter_colours[0], PixelFormat::rgba));
    painter_.repaint_all();
    return {0, 0, width_, height_};
}

}  // namespace host
