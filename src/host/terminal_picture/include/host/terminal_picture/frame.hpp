#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/options/display_kind.hpp"
#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/picture.hpp"
#include "host/terminal_picture/text_cells.hpp"

namespace host {

// The ways a terminal can show the picture: as an image, or with text cells.
enum class Encoding : std::uint8_t { sixel, kitty_graphics, half_blocks, sextants, braille };

// How a terminal shows each display kind that is one terminal's way: its encoding, and the kind
// of text cell for text cells (none for an image).
struct TerminalKind {
    DisplayKind kind;
    Encoding encoding;
    std::optional<CellKind> cell;
};

// Every terminal's kind, in the order they are tried when the user chose none.
inline constexpr std::array<TerminalKind, 5> terminal_kinds = {{
    {DisplayKind::kitty, Encoding::kitty_graphics, std::nullopt},
    {DisplayKind::sixel, Encoding::sixel, std::nullopt},
    {DisplayKind::half_blocks, Encoding::half_blocks, CellKind::half_blocks},
    {DisplayKind::sextants, Encoding::sextants, CellKind::sextants},
    {DisplayKind::braille, Encoding::braille, CellKind::braille},
}};

// Every encoding has one row, with a kind of text cell exactly when it is text cells, and no
// display kind has two: a row is found by either. -Wswitch names an encoding added to `Encoding`
// until it is listed here, and then this fails until its row is in the table.
static_assert(
    [] {
        // Whether `encoding` is text cells; none for a value that is no encoding.
        const auto is_text_cells = [](Encoding encoding) -> std::optional<bool> {
            switch (encoding) {
                case Encoding::sixel:
                case Encoding::kitty_graphics:
                    return false;
                case Encoding::half_blocks:
                case Encoding::sextants:
                case Encoding::braille:
                    return true;
            }
            return std::nullopt;
        };
        for (std::size_t value = 0; value <= 0xFF; ++value) {
            const auto encoding = static_cast<Encoding>(value);
            const std::optional<bool> text_cells = is_text_cells(encoding);
            const auto rows = std::ranges::count(terminal_kinds, encoding, &TerminalKind::encoding);
            const auto row = std::ranges::find(terminal_kinds, encoding, &TerminalKind::encoding);
            if (rows != (text_cells ? 1 : 0) ||
                (text_cells && row->cell.has_value() != *text_cells)) {
                return false;
            }
        }
        return std::ranges::all_of(terminal_kinds, [](const TerminalKind& row) {
            return std::ranges::count(terminal_kinds, row.kind, &TerminalKind::kind) == 1;
        });
    }(),
    "terminal_kinds holds every encoding once, with a cell for text cells, and no kind twice");

// The kind of text cell of `encoding`; none for an image.
std::optional<CellKind> cell_kind_of(Encoding encoding);

// Whether a frame is wrapped in synchronised output, so that the terminal shows it whole.
enum class Sync : bool { off, on };
inline constexpr std::string_view begin_synchronized_update = "\x1B[?2026h";
inline constexpr std::string_view end_synchronized_update = "\x1B[?2026l";

// How a terminal takes a change of a kitty graphics image: as an edit of the image's frame in
// place (kitty), or as a patch, a small image of its own placed over the changed dots (terminals
// that ignore frame edits, Konsole among them).
enum class KittyChanges : bool { frame_edits, patches };

// The most patches that lie over a kitty graphics image; the next change sends it whole again,
// which hides them all, and their ids are taken again.
inline constexpr int most_kitty_patches = 64;

// How frames are written to a terminal.
struct FrameFormat {
    Encoding encoding;
    ColourDepth depth;
    Sync sync;
    Erase erase = Erase::in_default_colour;
    KittyChanges kitty_changes = KittyChanges::frame_edits;
};

// A picture in the layout it takes on the terminal, which fills the terminal from its top left
// corner, the dots of one of the terminal's cells, the kitty graphics patches that lie over its
// image since it was sent whole, and the colours text cells left set on the terminal.
struct Frame {
    Picture picture;
    Layout layout;
    Size cell;
    int patches = 0;
    TextColours colours = {};
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Appends the bytes that turn what the terminal shows, `shown` (null when not known), into
// `next`: nothing when the two show the same; in the same layout and cells only what changed
// (the text cells that changed; the whole cells that changed of a sixel image, in strips of rows
// of cells that make whole bands of six rows, redrawn in place; the rectangle that changed of a
// kitty graphics image, edited in place or patched); otherwise, when all of the picture changed and
// when the most patches lie over a kitty graphics image, the whole of `next`, an image placed at
// the top left corner. Notes in `next` the patches that then lie over its image and the colours
// text cells leave set. With synchronised output the frame stands between its marks, but for one
// text cell changed and no erase, which a terminal shows whole anyway.
void append_frame(const FrameFormat& format, const Frame* shown, Frame& next, std::string& out);

}  // namespace host
