#pragma once

#include <string>

#include "host/terminal/layout.hpp"
#include "host/terminal/picture.hpp"

namespace host {

// The picture drawn with text cells of 24-bit colours, each cell showing two dots stacked: the
// upper half block (U+2580) in the upper dot's colour on the lower dot's, or a space where both
// are the same. `layout` is in half cells and fills the terminal from its top left corner, so
// it is an even number of dots tall. The colours are reset at the end.

// Appends every cell.
void append_half_blocks(const Picture& picture, const Layout& layout, std::string& out);

// Appends only the cells that differ from those of `shown`, the picture the terminal shows in
// the same layout: nothing when none does.
void append_half_block_changes(const Picture& shown, const Picture& next, const Layout& layout,
                               std::string& out);

}  // namespace host
