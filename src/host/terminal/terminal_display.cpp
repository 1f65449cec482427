#include "host/terminal/terminal_display.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string_view>

#include "host/terminal/kitty_graphics.hpp"

namespace host {
namespace {

constexpr auto refresh_interval = std::chrono::microseconds(16'667);
constexpr std::string_view enter_alternate_screen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view leave_alternate_screen = "\x1b[0m\x1b[?1049l";
constexpr std::string_view clear_screen = "\x1b[0m\x1b[2J";
constexpr std::string_view cursor_home = "\x1b[H";

// A pipe that becomes readable when the terminal is resized.
int resize_pipe[2] = {-1, -1};

void note_resize(int) {
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(resize_pipe[1], &byte, 1);
    errno = saved_errno;
}

void watch_resizes() {
    if (resize_pipe[0] >= 0 || ::pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = note_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
}

bool is_linux_console() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "linux";
}

bool is_inside_tmux() {
    const char* tmux = std::getenv("TMUX");
    return tmux && *tmux;
}

// Asks the terminal what it can show: one write of the queries, then its answers, read until the
// last of them has come or a second has passed, so that a terminal that answers nothing never
// holds the program up. Answers that come later are swallowed by the key decoder.
Capabilities ask_capabilities(Terminal& terminal) {
    constexpr auto patience = std::chrono::seconds(1);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    ReplyParser parser;
    terminal.write(capability_query);
    std::array<std::uint8_t, 256> bytes{};
    while (!parser.is_complete() && !terminal.is_hung_up()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !terminal.wait_for_input(static_cast<int>(left.count()))) {
            break;
        }
        parser.feed(std::span(bytes.data(), terminal.read_available(bytes)));
    }
    return parser.capabilities();
}

bool has_pixel_size(const TerminalSize& size) {
    return size.width_pixels > 0 && size.height_pixels > 0 && size.rows > 0;
}

}  // namespace

std::optional<Encoding> encoding_for(const Capabilities& capabilities, bool is_inside_tmux,
                                     const TerminalSize& size) {
    const bool can_show_image = has_pixel_size(size);
    if (capabilities.kitty_graphics && !is_inside_tmux && can_show_image &&
        fit_picture(space_for(Encoding::kitty_graphics, size))) {
        return Encoding::kitty_graphics;
    }
    if (capabilities.sixel && can_show_image && fit_picture(space_for(Encoding::sixel, size))) {
        return Encoding::sixel;
    }
    if (fit_picture(space_for(Encoding::half_blocks, size))) {
        return Encoding::half_blocks;
    }
    return std::nullopt;
}

Size space_for(Encoding encoding, const TerminalSize& size) {
    if (encoding == Encoding::half_blocks) {
        return {size.columns, 2 * size.rows};
    }
    // Some terminals count their inner border into their size in pixels: the text area is the
    // cells times a cell's size.
    const int cell_width = size.columns > 0 ? size.width_pixels / size.columns : 0;
    const int cell_height = size.rows > 0 ? size.height_pixels / size.rows : 0;
    return {cell_width * size.columns, cell_height * (size.rows - 1)};
}

TerminalSize size_of(const Terminal& terminal) {
    winsize window{};
    if (!terminal.is_present() || ::ioctl(terminal.fd(), TIOCGWINSZ, &window) != 0) {
        return {};
    }
    return {window.ws_col, window.ws_row, window.ws_xpixel, window.ws_ypixel};
}

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(Terminal& terminal) {
    if (!terminal.is_present()) {
        return nullptr;
    }
    // The Linux console knows none of the queries and would print parts of them.
    const Capabilities capabilities =
        is_linux_console() ? Capabilities{} : ask_capabilities(terminal);
    const std::optional<Encoding> encoding =
        encoding_for(capabilities, is_inside_tmux(), size_of(terminal));
    if (!encoding) {
        return nullptr;
    }
    return std::make_unique<TerminalDisplay>(terminal, *encoding, capabilities);
}

TerminalDisplay::TerminalDisplay(Terminal& terminal, Encoding encoding,
                                 const Capabilities& capabilities)
    : terminal_(terminal),
      encoding_(encoding),
      sync_(capabilities.synchronized_output ? Sync::on : Sync::off),
      pacer_(refresh_interval) {
    watch_resizes();
    std::string reset;
    if (capabilities.kitty_keyboard) {
        // Keys then come as exact codes: Esc and Alt need no guessing from timing.
        terminal_.write(kitty_keyboard_push);
        reset += kitty_keyboard_pop;
    }
    if (encoding_ == Encoding::kitty_graphics) {
        append_kitty_deletion(reset);
    }
    reset += leave_alternate_screen;
    terminal_.reset_on_give_back(reset);
}

void TerminalDisplay::take_events(KeystrokeQueue&) {
    char bytes[16];
    while (::read(resize_pipe[0], bytes, sizeof bytes) > 0) {
        is_resized_ = true;
    }
}

int TerminalDisplay::event_fd() const {
    return resize_pipe[0];
}

int TerminalDisplay::present_if_due(const pc::VideoAdapter& video) {
    if (!video.is_graphics_mode() ||
        (!is_resized_ && is_on_graphics_screen_ && video.revision() == presented_revision_)) {
        return -1;
    }
    if (const int wait_ms = pacer_.milliseconds_until_due(); wait_ms > 0) {
        return wait_ms;
    }
    enter_graphics_screen();
    bytes_.clear();
    if (is_resized_) {
        fit_to_terminal();
    }
    if (layout_) {
        const Frame next{picture_of(video), *layout_};
        if (encoding_ != Encoding::half_blocks) {
            bytes_ += cursor_home;
        }
        append_frame(encoding_, shown_ ? &*shown_ : nullptr, next, sync_, bytes_);
        shown_ = next;
    }
    terminal_.write(bytes_);
    pacer_.note_present();
    presented_revision_ = video.revision();
    return -1;
}

void TerminalDisplay::enter_graphics_screen() {
    if (!is_on_graphics_screen_) {
        terminal_.write(enter_alternate_screen);
        is_on_graphics_screen_ = true;
    }
}

// A resized terminal is cleared and gets the whole picture again, in the layout of its new size;
// one too small for the picture shows nothing until it grows.
void TerminalDisplay::fit_to_terminal() {
    bytes_ += clear_screen;
    layout_ = fit_picture(space_for(encoding_, size_of(terminal_)));
    shown_.reset();
    is_resized_ = false;
}

}  // namespace host
