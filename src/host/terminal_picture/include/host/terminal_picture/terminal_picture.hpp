#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/options/display_kind.hpp"
#include "host/posix/polled_output.hpp"
#include "host/posix/terminal.hpp"
#include "host/terminal_picture/capabilities.hpp"
#include "host/terminal_picture/frame.hpp"
#include "host/timing/frame_pacer.hpp"

namespace host {

// The size of a terminal: its cells, and its text area in pixels (0 when it does not say).
struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int width_pixels = 0;
    int height_pixels = 0;
};

// The encodings that `kind` lets a terminal use, in the order they are tried: kitty graphics,
// sixel, then text cells from the largest to the densest for `automatic`; none for a window or
// no display.
std::span<const Encoding> encodings_for(DisplayKind kind);

// The first of `candidates` that the terminal can show: kitty graphics where it answered (and not
// inside tmux, which passes the protocol on to no one), sixel where it said so, an image only
// where it gives its size in pixels, text cells only where it may decode UTF-8, and sextants
// among other candidates only where it draws them itself; each only where the picture and its
// border fit. None when it can show none of them.
std::optional<Encoding> encoding_for(std::span<const Encoding> candidates,
                                     const Capabilities& capabilities, bool is_inside_tmux,
                                     const TerminalSize& size);

// The dots of one of the terminal's cells in `encoding`: its pixels for an image.
Size cell_for(Encoding encoding, const TerminalSize& size);

// The space a picture may fill on the terminal, in the dots of `encoding`: pixels for an image
// (but its last row of cells, so that an image never makes the terminal scroll, and for sixel
// only whole bands of six rows), the dots of all cells for text cells; never more than the
// largest screens made, whatever size the terminal says it has.
Size space_for(Encoding encoding, const TerminalSize& size);

// Where the picture sits in that space: in a border of at least a pixel for an image, of at least
// a column and half a row for half blocks, and of at least a cell for denser text cells. None
// when it does not fit.
std::optional<Layout> layout_for(Encoding encoding, const TerminalSize& size);

// What the environment says of a terminal's colours.
struct ColourEnvironment {
    std::string_view colorterm = {};  // the variable COLORTERM
    // The variable STY is set: GNU screen, which passes on the COLORTERM of the terminal it runs
    // in but drops 24-bit colours.
    bool is_inside_gnu_screen = false;
    bool terminfo_has_direct_colour = false;
    // The variable TERM is "linux": the Linux console, whose sixteen colours are the PC's.
    bool is_linux_console = false;
};

// How a terminal takes colours: the Linux console's sixteen at the Linux console; 24-bit colours
// where COLORTERM is "truecolor" or "24bit" (not inside GNU screen), where its terminfo says so,
// or where its replies did; elsewhere the 256-colour palette.
ColourDepth colour_depth_for(const ColourEnvironment& environment,
                             const Capabilities& capabilities);

// The display drawn inside the controlling terminal when no window system is there. While the
// adapter is in the graphics mode it shows the picture on the terminal's alternate screen with
// the cursor hidden; every end gives the terminal its main screen back as the start left it.
// Frames never queue up on a slow terminal: one is on its way at a time, and the next one holds
// everything that changed meanwhile.
class TerminalPicture : public PolledOutput {
  public:
    // The display, when the controlling terminal says it can show the picture in one of the
    // encodings `kind` allows; asking takes one write of queries and at most a second for the
    // answers, and where the terminal does not say whether it decodes UTF-8 the locale's
    // character set counts. None otherwise, and none without asking when `kind` allows no
    // encoding.
    static std::unique_ptr<TerminalPicture> open(Terminal& terminal, DisplayKind kind);

    // A resize picks the text cells again from those of `candidates` when `format` has text
    // cells; an image stays.
    TerminalPicture(Terminal& terminal, std::span<const Encoding> candidates,
                    const FrameFormat& format, const Capabilities& capabilities);
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    // Notes a resize of the terminal, after which the next frame is drawn whole.
    void take_events(KeystrokeQueue& keys) override;
    bool is_closed() const override { return false; }
    int present_if_due(const pc::VideoAdapter& video) override;
    // Readable when the terminal was resized.
    int event_fd() const override;
    // The terminal, while a frame waits for it to take the rest.
    int output_fd() const override;
    bool needs_polling() const override { return false; }

  private:
    void push_keyboard_mode();
    void take_terminal_back();
    void enter_graphics_screen();
    void fit_to_terminal();

    Terminal& terminal_;
    std::span<const Encoding> candidates_;
    Capabilities capabilities_;
    FrameFormat format_;
    FramePacer pacer_;
    bool is_on_graphics_screen_ = false;
    bool is_resized_ = true;
    std::optional<Layout> layout_;
    Size cell_{};
    std::optional<Frame> shown_;
    std::uint32_t presented_revision_ = 0;
    unsigned takebacks_seen_ = 0;
    std::string bytes_;
};

// The terminal's size as the kernel knows it.
TerminalSize size_of(const Terminal& terminal);

}  // namespace host
