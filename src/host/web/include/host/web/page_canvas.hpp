#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/picture/painter.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The page's canvas as the display: the video adapter's picture painted at the canvas's device
// pixels by the window's painter, and only what changed handed to the browser.
class PageCanvas {
  public:
    // Whether the canvas shows something else than the video adapter now.
    bool is_behind(const pc::VideoAdapter& video) const {
        return needs_full_present_ || video.revision() != presented_revision_;
    }
    // The browser cleared the canvas for a new size: the next present sends all of it.
    void resized() { needs_full_present_ = true; }
    // Shows the picture, or the blank text screen in a text mode.
    void present(const pc::VideoAdapter& video);

  private:
    void fit_to_canvas();
    Rectangle paint_text_screen();

    Painter painter_;
    std::unique_ptr<std::uint32_t[]> pixels_;
    std::size_t pixel_count_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t presented_revision_ = 0;
    bool needs_full_present_ = true;
};

}  // namespace host
