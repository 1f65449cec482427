#pragma once

#include "screen/screen.hpp"
#include "text/text_string.hpp"

namespace draw {

// Runs a draw-command string against the screen's pen: "B" (the next move draws nothing),
// "M" with an absolute or relative point, and "U" with a count, each with blanks and tabs
// allowed anywhere and letters in either case. The commands before a malformed one take effect;
// the malformed one, or any string in text mode, raises an illegal function call naming `caller`.
void draw_commands(screen::Screen& screen, const text::TextString& commands,
                   screen::CallSite caller = screen::CallSite::current());

}  // namespace draw
