#include "host/web/page_canvas.hpp"

#include <algorithm>

#include "browser.hpp"

namespace host {

void PageCanvas::present(const pc::VideoAdapter& video) {
    fit_to_canvas();
    const Rectangle painted =
        video.is_graphics_mode()
            ? painter_.paint(video.surface(), frame_colours(video, PixelFormat::rgba),
                             {pixels_.get(), width_, height_, width_})
            : paint_text_screen();
    const Rectangle shown = needs_full_present_ ? Rectangle{0, 0, width_, height_} : painted;
    if (!shown.is_empty()) {
        page_show_pixels(pixels_.get(), shown.x, shown.y, shown.width, shown.height);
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
        // Left unset: every pixel is painted before any is shown, as the painter paints all of
        // a canvas of a new size (and the text screen is filled whole).
        pixel_count_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        pixels_.reset(new std::uint32_t[pixel_count_]);
        needs_full_present_ = true;
    }
}

// The text screen has no text of its own (the console's text stands beside it): it is black.
Rectangle PageCanvas::paint_text_screen() {
    std::fill_n(pixels_.get(), pixel_count_, pixel_of(adapter_colours[0], PixelFormat::rgba));
    painter_.repaint_all();
    return {0, 0, width_, height_};
}

}  // namespace host
