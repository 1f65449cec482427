#pragma once

#include <cstdint>
#include <vector>

#include "screen/runtime_error.hpp"
#include "screen/screen.hpp"
#include "text/text_string.hpp"

namespace draw {

// One move of a draw-command string: to a point relative to the pen or to an absolute one, with
// a line drawn from the pen to it or blind. Coordinates and offsets are 16-bit two's complement.
struct Move {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    bool is_relative = false;
    bool is_blind = false;
};

// A draw-command string as parsed: its moves in order, and whether a malformed command follows
// them. What a string does depends on its bytes alone, so its parsed form serves every run of it,
// and a string run on every key need not be read again each time.
struct ParsedCommands {
    std::vector<Move> moves;
    bool is_malformed = false;
};

// Parses a draw-command string: "B" (the next move draws nothing), "M" with an absolute or
// relative point, and "U" with a count, each with blanks and tabs allowed anywhere and letters in
// either case.
ParsedCommands parse(const text::TextString& commands);

// Runs a parsed draw-command string against the screen's pen. The commands before a malformed
// one take effect; the malformed one, or any string in text mode, raises an illegal function call
// naming `caller`.
void draw_commands(screen::Screen& screen, const ParsedCommands& commands,
                   screen::CallSite caller = screen::CallSite::current());

}  // namespace draw
