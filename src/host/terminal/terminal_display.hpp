#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/console/display.hpp"
#include "host/console/terminal.hpp"
#include "host/picture/frame_pacer.hpp"
#include "host/terminal/capabilities.hpp"
#include "host/terminal/frame.hpp"

namespace host {

// The size of a terminal: its cells, and its text area in pixels (0 when it does not say).
struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int width_pixels = 0;
    int height_pixels = 0;
};

// The way to show the picture on a terminal, in this order: kitty graphics (answered, and not
// inside tmux, which passes the protocol on to no one), sixel, or half blocks when the picture
// and its border fit the terminal's cells. Images need the terminal's size in pixels. None when
// it can show none of these.
std::optional<Encoding> encoding_for(const Capabilities& capabilities, bool is_inside_tmux,
                                     const TerminalSize& size);

// The space a picture may fill on the terminal, in the dots of `encoding`: pixels for an image
// (but its last row of cells, so that an image never makes the terminal scroll), half cells for
// half blocks.
Size space_for(Encoding encoding, const TerminalSize& size);

// The display drawn inside the controlling terminal when no window system is there. While the
// adapter is in the graphics mode it shows the picture on the terminal's alternate screen with
// the cursor hidden; every end gives the terminal its main screen back as the start left it.
class TerminalDisplay : public Display {
  public:
    // The display, when the controlling terminal says it can show the picture; asking takes one
    // write of queries and at most a second for the answers. None otherwise.
    static std::unique_ptr<TerminalDisplay> open(Terminal& terminal);

    TerminalDisplay(Terminal& terminal, Encoding encoding, const Capabilities& capabilities);
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // Notes a resize of the terminal, after which the next frame is drawn whole.
    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return false; }
    int present_if_due(const pc::VideoAdapter& video) override;
    // Readable when the terminal was resized.
    int event_fd() const override;
    bool needs_polling() const override { return false; }

  private:
    void enter_graphics_screen();
    void fit_to_terminal();

    Terminal& terminal_;
    Encoding encoding_;
    Sync sync_;
    FramePacer pacer_;
    bool is_on_graphics_screen_ = false;
    bool is_resized_ = true;
    std::optional<Layout> layout_;
    std::optional<Frame> shown_;
    std::uint32_t presented_revision_ = 0;
    std::string bytes_;
};

// The terminal's size as the kernel knows it.
TerminalSize size_of(const Terminal& terminal);

}  // namespace host
