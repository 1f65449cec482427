#pragma once

#include <cstdint>
#include <span>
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

// Parsed draw-command strings run one after another, interpreted once into what they do: the
// pixels their lines plot and where they leave the pen, as offsets from the pen. Relative moves do
// that wherever the pen starts, shifted with it, as long as no end of a line lies past an end of
// 16-bit space: there the end wraps round and the line takes another way. From such a pen, and
// always for strings with an absolute move, the strings are run by the interpreter instead.
class CompiledCommands {
  public:
    // `strings`: one or more.
    explicit CompiledCommands(std::span<const ParsedCommands> strings);

    // Does what `draw_commands` does with each of the strings in turn.
    void run(screen::Screen& screen, screen::CallSite caller = screen::CallSite::current()) const;

  private:
    struct Offset {
        int x;
        int y;
    };
    // The pens from which every line keeps its shifted ends, both ends of the ranges included;
    // none unless set.
    struct PenRange {
        std::int64_t lowest_x = 1;
        std::int64_t highest_x = 0;
        std::int64_t lowest_y = 1;
        std::int64_t highest_y = 0;

        bool contains(const screen::Pen& pen) const {
            return pen.x >= lowest_x && pen.x <= highest_x && pen.y >= lowest_y &&
                   pen.y <= highest_y;
        }
        // Whether it holds any pen of 16-bit space.
        bool holds_a_pen() const;
    };

    void compile();
    void plot_shifted(screen::Screen& screen) const;

    // The strings as one, for the interpreter: their moves up to the first malformed string.
    ParsedCommands commands_;
    std::vector<Offset> plotted_;
    // Where the strings leave the pen, modulo 2^16.
    Offset pen_move_{0, 0};
    PenRange shifted_pens_;
};

}  // namespace draw
