#include "host/terminal_picture/terminal_picture.hpp"

#include <langinfo.h>
#include <linux/kd.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "host/posix/signal_pipe.hpp"
#include "host/terminal_picture/kitty_graphics.hpp"
#include "host/terminal_picture/sixel.hpp"
#include "terminfo.hpp"

namespace host {
namespace {

constexpr auto refresh_interval = std::chrono::microseconds(16'667);
// The dots of the largest screens made (8K). A terminal may say it is larger, up to 65,535 pixels
// a side, but no picture it shows needs more, and an image of such a size would take gigabytes.
constexpr Size largest_screen = {7680, 4320};
constexpr std::string_view enter_alternate_screen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view leave_alternate_screen = "\x1b[0m\x1b[?1049l";
constexpr std::string_view clear_screen = "\x1b[0m\x1b[2J";

// A pipe that becomes readable when the terminal is resized.
SignalPipe resize_pipe;

void note_resize(int) {
    resize_pipe.wake();
}

void watch_resizes() {
    if (resize_pipe.read_fd() >= 0) {
        return;
    }
    resize_pipe.open();
    if (resize_pipe.read_fd() >= 0) {
        handle_signal(SIGWINCH, note_resize, true);
    }
}

bool is_linux_console() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "linux";
}

// Whether the Linux console's font, which the console can be asked for the characters it maps,
// holds every glyph of text cells of `kind`; a console that cannot be asked is taken at its word.
bool console_font_holds(const Terminal& terminal, CellKind kind) {
    unimapdesc map{};
    if (::ioctl(terminal.fd(), GIO_UNIMAP, &map) != 0 && errno != ENOMEM) {
        return true;
    }
    std::vector<unipair> pairs(map.entry_ct);
    map.entries = pairs.data();
    if (::ioctl(terminal.fd(), GIO_UNIMAP, &map) != 0) {
        return true;
    }
    pairs.resize(map.entry_ct);
    return std::ranges::all_of(glyphs_of(kind), [&](char32_t glyph) {
        return std::ranges::any_of(pairs,
                                   [glyph](const unipair& pair) { return pair.unicode == glyph; });
    });
}

bool is_inside_tmux() {
    const char* tmux = std::getenv("TMUX");
    return tmux && *tmux;
}

bool is_inside_gnu_screen() {
    return std::getenv("STY") != nullptr;
}

// Whether the terminal erases in the background colour set: where its terminfo entry says so, and
// in tmux, whatever its entry says; not in GNU screen, which does not by default and passes on
// the TMUX of a tmux it runs in.
Erase erase_of(const Terminal& terminal) {
    const bool is_tmux = is_inside_tmux() && !is_inside_gnu_screen();
    return is_tmux || terminfo_has_back_colour_erase(terminal.fd()) ? Erase::in_background_colour
                                                                    : Erase::in_default_colour;
}

// Asks the terminal what it can show: one write of the queries, then its answers, read until the
// last of them has come or a second has passed, so that a terminal that answers nothing never
// holds the program up. What is read stays with the terminal for the key decoder, which takes the
// keys typed before and among the answers and swallows the answers, also those that come later.
Capabilities ask_capabilities(Terminal& terminal) {
    constexpr auto patience = std::chrono::seconds(1);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    ReplyParser parser;
    terminal.write(capability_query);
    while (!parser.is_complete() && !terminal.is_hung_up()) {
        const int left_ms = milliseconds_until(deadline);
        if (left_ms == 0 || !terminal.wait_for_input(left_ms)) {
            break;
        }
        const std::span<const std::uint8_t> bytes = terminal.read_ahead();
        if (bytes.empty()) {
            break;  // as many keys are kept as may be: the answers not read by now count as none
        }
        parser.feed(bytes);
    }
    return parser.capabilities();
}

// What the locale's character set hints at where the terminal did not say what it decodes: UTF-8,
// or single bytes for another set than ASCII's; nothing for ASCII (LC_ALL=C), which many run in
// terminals that decode UTF-8.
Decoding decoding_of_locale() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) {
        return Decoding::unknown;
    }
    const std::string_view codeset = ::nl_langinfo_l(CODESET, locale);
    const Decoding decoding = codeset == "UTF-8"            ? Decoding::utf8
                              : codeset == "ANSI_X3.4-1968" ? Decoding::unknown
                                                            : Decoding::single_bytes;
    ::freelocale(locale);
    return decoding;
}

// Every encoding, in the order they are tried when the user chose none.
constexpr std::array<Encoding, terminal_kinds.size()> every_encoding = [] {
    std::array<Encoding, terminal_kinds.size()> encodings{};
    std::ranges::transform(terminal_kinds, encodings.begin(), &TerminalKind::encoding);
    return encodings;
}();

// A terminal's display kinds, those that show the picture in no window but none, each have their
// row in terminal_kinds.
static_assert(
    [] {
        for (const DisplayKindRow& row : display_kinds) {
            const bool is_terminals = !row.may_use_window && row.kind != DisplayKind::none;
            if (std::ranges::count(terminal_kinds, row.kind, &TerminalKind::kind) !=
                (is_terminals ? 1 : 0)) {
                return false;
            }
        }
        return true;
    }(),
    "a terminal's display kind has no row in terminal_kinds, or another kind has one");

bool has_pixel_size(const TerminalSize& size) {
    return size.width_pixels > 0 && size.height_pixels > 0 && size.rows > 0;
}

// Whether the terminal said it takes `encoding`: text cells wherever it may decode UTF-8, but
// sextants, which most fonts lack, only where it draws them itself or where they are the one
// candidate, the kind the user named.
bool is_answered(Encoding encoding, std::span<const Encoding> candidates,
                 const Capabilities& capabilities, bool is_inside_tmux) {
    const bool takes_text_cells = capabilities.decoding != Decoding::single_bytes;
    const bool is_named = candidates.size() == 1;
    switch (encoding) {
        case Encoding::kitty_graphics:
            return capabilities.kitty_graphics && !is_inside_tmux;
        case Encoding::sixel:
            return capabilities.sixel;
        case Encoding::half_blocks:
        case Encoding::braille:
            return takes_text_cells;
        case Encoding::sextants:
            return takes_text_cells && (capabilities.draws_sextants || is_named);
    }
    return false;
}

bool can_show(Encoding encoding, std::span<const Encoding> candidates,
              const Capabilities& capabilities, bool is_inside_tmux, const TerminalSize& size) {
    const bool is_image = !cell_kind_of(encoding);
    return is_answered(encoding, candidates, capabilities, is_inside_tmux) &&
           (!is_image || has_pixel_size(size)) && layout_for(encoding, size);
}

// The first text cells of `candidates` that the terminal shows and in which the picture fits.
std::optional<Encoding> text_cells_for(std::span<const Encoding> candidates,
                                       const Capabilities& capabilities, const TerminalSize& size) {
    for (const Encoding encoding : candidates) {
        if (cell_kind_of(encoding) && can_show(encoding, candidates, capabilities, false, size)) {
            return encoding;
        }
    }
    return std::nullopt;
}

ColourDepth colour_depth_of(const Terminal& terminal, const Capabilities& capabilities) {
    const char* colorterm = std::getenv("COLORTERM");
    const ColourEnvironment environment{
        .colorterm = colorterm ? colorterm : "",
        .is_inside_gnu_screen = is_inside_gnu_screen(),
        .terminfo_has_direct_colour = terminfo_has_direct_colour(terminal.fd()),
        .is_linux_console = is_linux_console()};
    return colour_depth_for(environment, capabilities);
}

}  // namespace

std::span<const Encoding> encodings_for(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::automatic:
            return every_encoding;
        case DisplayKind::window:
        case DisplayKind::none:
            return {};
        case DisplayKind::kitty:
        case DisplayKind::sixel:
        case DisplayKind::half_blocks:
        case DisplayKind::sextants:
        case DisplayKind::braille:
            // A terminal's kind has its row in terminal_kinds, as checked above.
            return {&std::ranges::find(terminal_kinds, kind, &TerminalKind::kind)->encoding, 1};
    }
    return {};
}

std::optional<Encoding> encoding_for(std::span<const Encoding> candidates,
                                     const Capabilities& capabilities, bool is_inside_tmux,
                                     const TerminalSize& size) {
    for (const Encoding encoding : candidates) {
        if (can_show(encoding, candidates, capabilities, is_inside_tmux, size)) {
            return encoding;
        }
    }
    return std::nullopt;
}

Size cell_for(Encoding encoding, const TerminalSize& size) {
    if (const std::optional<CellKind> kind = cell_kind_of(encoding)) {
        return cell_size(*kind);
    }
    return {size.columns > 0 ? size.width_pixels / size.columns : 0,
            size.rows > 0 ? size.height_pixels / size.rows : 0};
}

Size space_for(Encoding encoding, const TerminalSize& size) {
    // Some terminals count their inner border into their size in pixels: the text area is the
    // cells times a cell's size.
    const Size cell = cell_for(encoding, size);
    const int rows = cell_kind_of(encoding) ? size.rows : size.rows - 1;
    const int height = std::min(cell.height * rows, largest_screen.height);
    // A sixel image is whole bands of six rows: a terminal may paint a last band in part whole.
    const int band_rows =
        encoding == Encoding::sixel ? height / sixel_band_height * sixel_band_height : height;
    return {std::min(cell.width * size.columns, largest_screen.width), band_rows};
}

std::optional<Layout> layout_for(Encoding encoding, const TerminalSize& size) {
    const std::optional<CellKind> kind = cell_kind_of(encoding);
    // Half blocks keep the narrowest border of one dot, so that a terminal of 322x101 cells
    // shows them; a denser cell is a whole cell of border around the picture.
    const Size border = kind && *kind != CellKind::half_blocks ? cell_size(*kind) : Size{1, 1};
    return fit_picture(space_for(encoding, size), border);
}

ColourDepth colour_depth_for(const ColourEnvironment& environment,
                             const Capabilities& capabilities) {
    if (environment.is_linux_console) {
        return ColourDepth::console_16;
    }
    const bool says_direct_colour =
        (environment.colorterm == "truecolor" || environment.colorterm == "24bit") &&
        !environment.is_inside_gnu_screen;
    return says_direct_colour || environment.terminfo_has_direct_colour ||
                   capabilities.direct_colour
               ? ColourDepth::direct
               : ColourDepth::palette_256;
}

TerminalSize size_of(const Terminal& terminal) {
    winsize window{};
    if (!terminal.is_present() || ::ioctl(terminal.fd(), TIOCGWINSZ, &window) != 0) {
        return {};
    }
    return {window.ws_col, window.ws_row, window.ws_xpixel, window.ws_ypixel};
}

std::unique_ptr<TerminalPicture> TerminalPicture::open(Terminal& terminal, DisplayKind kind) {
    const std::span<const Encoding> candidates = encodings_for(kind);
    if (!terminal.is_present() || candidates.empty()) {
        return nullptr;
    }
    // The Linux console knows none of the queries and would print parts of them.
    Capabilities capabilities = is_linux_console() ? Capabilities{} : ask_capabilities(terminal);
    if (capabilities.decoding == Decoding::unknown) {
        capabilities.decoding = decoding_of_locale();
    }
    const std::optional<Encoding> encoding =
        encoding_for(candidates, capabilities, is_inside_tmux(), size_of(terminal));
    if (!encoding) {
        return nullptr;
    }
    // The Linux console shows a diamond for each character its font lacks.
    const std::optional<CellKind> cells = cell_kind_of(*encoding);
    if (cells && is_linux_console() && !console_font_holds(terminal, *cells)) {
        return nullptr;
    }
    const FrameFormat format{
        *encoding, colour_depth_of(terminal, capabilities),
        capabilities.synchronized_output ? Sync::on : Sync::off, erase_of(terminal),
        capabilities.kitty_frame_edits ? KittyChanges::frame_edits : KittyChanges::patches};
    return std::make_unique<TerminalPicture>(terminal, candidates, format, capabilities);
}

TerminalPicture::TerminalPicture(Terminal& terminal, std::span<const Encoding> candidates,
                                 const FrameFormat& format, const Capabilities& capabilities)
    : terminal_(terminal),
      candidates_(candidates),
      capabilities_(capabilities),
      format_(format),
      pacer_(refresh_interval),
      takebacks_seen_(terminal.takebacks()) {
    watch_resizes();
    push_keyboard_mode();
    std::string reset;
    if (capabilities_.kitty_keyboard) {
        reset += kitty_keyboard_pop;
    }
    if (format_.sync == Sync::on) {
        // A frame cut short at the end leaves no update pending.
        reset += end_synchronized_update;
    }
    if (format_.encoding == Encoding::kitty_graphics) {
        append_kitty_deletion(reset);
    }
    reset += leave_alternate_screen;
    terminal_.reset_on_give_back(reset);
}

void TerminalPicture::push_keyboard_mode() {
    if (capabilities_.kitty_keyboard) {
        // Keys then come as exact codes: Esc and Alt need no guessing from timing.
        terminal_.write(kitty_keyboard_push);
    }
}

// The terminal given back for a stop showed the shell's screen meanwhile: once it is taken back,
// the keyboard mode is pushed again and the next frame enters the alternate screen and is whole.
void TerminalPicture::take_terminal_back() {
    if (terminal_.takebacks() == takebacks_seen_) {
        return;
    }
    takebacks_seen_ = terminal_.takebacks();
    push_keyboard_mode();
    is_on_graphics_screen_ = false;
    is_resized_ = true;
}

void TerminalPicture::take_events(KeystrokeQueue&) {
    is_resized_ = resize_pipe.drain() || is_resized_;
}

int TerminalPicture::event_fd() const {
    return resize_pipe.read_fd();
}

int TerminalPicture::output_fd() const {
    return terminal_.has_waiting_output() ? terminal_.fd() : -1;
}

int TerminalPicture::present_if_due(const pc::VideoAdapter& video) {
    take_terminal_back();
    // A frame still on its way goes first: what changed meanwhile waits for the next frame, which
    // takes all of it at once.
    terminal_.send_waiting();
    if (terminal_.has_waiting_output() || !video.is_graphics_mode() ||
        (!is_resized_ && is_on_graphics_screen_ && video.revision() == presented_revision_)) {
        return -1;
    }
    if (const int wait_ms = pacer_.milliseconds_until_due(); wait_ms > 0) {
        return wait_ms;
    }
    bytes_.clear();
    enter_graphics_screen();
    if (is_resized_) {
        fit_to_terminal();
    }
    if (layout_) {
        Frame next{picture_of(video), *layout_, cell_};
        append_frame(format_, shown_ ? &*shown_ : nullptr, next, bytes_);
        shown_ = next;
    }
    terminal_.send(bytes_);
    pacer_.note_present();
    presented_revision_ = video.revision();
    return -1;
}

void TerminalPicture::enter_graphics_screen() {
    if (!is_on_graphics_screen_) {
        bytes_ += enter_alternate_screen;
        is_on_graphics_screen_ = true;
    }
}

// A resized terminal is cleared and gets the whole picture again, in the layout of its new size
// and with text cells in the kind that fits it best; one too small for the picture shows nothing
// until it grows.
void TerminalPicture::fit_to_terminal() {
    bytes_ += clear_screen;
    const TerminalSize size = size_of(terminal_);
    if (cell_kind_of(format_.encoding)) {
        format_.encoding =
            text_cells_for(candidates_, capabilities_, size).value_or(format_.encoding);
    }
    layout_ = layout_for(format_.encoding, size);
    cell_ = cell_for(format_.encoding, size);
    shown_.reset();
    is_resized_ = false;
}

}  // namespace host
