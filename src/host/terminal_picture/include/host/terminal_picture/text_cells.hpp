#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/picture.hpp"

namespace host {

// The kinds of text cell that draw the picture, each a block of dots shown with one glyph in a
// foreground and a background colour: half blocks (1x2 dots, U+2580), sextants (2x3, U+1FB00 to
// U+1FB3B, with space, U+258C, U+2590 and U+2588) and braille patterns (2x4, U+2800 to U+28FF).
enum class CellKind : std::uint8_t { half_blocks, sextants, braille };

// How the terminal takes colours: any 24-bit colour, only the entries of its 256-colour
// palette, or only the sixteen colours of the Linux console, whose plain colour codes show the
// PC's own colours (bold brightens the foreground, blink the background).
enum class ColourDepth : std::uint8_t { palette_256, direct, console_16 };

// How the terminal erases: in its default colours, or in the background colour set.
enum class Erase : bool { in_default_colour, in_background_colour };

// The dots of one cell of `kind`.
Size cell_size(CellKind kind);

// Every character that cells of `kind` may be drawn with.
std::vector<char32_t> glyphs_of(CellKind kind);

// The colours that text cells left set on the terminal, which the cells written after them take
// as they are: colour numbers, -1 where not known. Blanking the terminal's text screen keeps them.
struct TextColours {
    int foreground = -1;
    int background = -1;
    friend bool operator==(const TextColours&, const TextColours&) = default;
};

// What text cells wrote: whether they erased the screen first, and how many cells.
struct CellChanges {
    bool is_erased = false;
    int cells = 0;
};

// Appends the text cells that draw the picture, scaled and framed by `layout`, which is in dots
// and fills the terminal from its top left corner, so it is a whole number of cells wide and
// tall. With `shown`, the picture the terminal shows in the same layout and kind, only the cells
// that differ from it; nothing when none does. When the colour of pixel value 0 differs from
// the one shown and the terminal erases in the background colour, the screen is first erased in
// the new colour and only the cells that differ from a blank one in it are written. The cursor
// moves only where it is not already, from an absolute move to the first cell, and colours are
// set only where they differ from `colours`, which is left with those set at the end, so that the
// cells of the next frame start from them. Returns what was written.
//
// A cell shows its dots exactly when they have two colours at most: the lighter as the
// foreground, the glyph's dots, the other as the background. Where there are more, the two that
// cover most of it (of two as common, the one seen last) show, and each other dot takes the
// nearer of the two.
CellChanges append_text_cells(CellKind kind, ColourDepth depth, Erase erase, const Picture* shown,
                              const Picture& next, const Layout& layout, TextColours& colours,
                              std::string& out);

}  // namespace host
