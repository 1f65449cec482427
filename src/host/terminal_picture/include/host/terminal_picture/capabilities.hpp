#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/terminal_input/terminal_tokenizer.hpp"

namespace host {

// The characters a terminal decodes, as the cursor it moved for a character of two UTF-8 bytes
// tells: one column for UTF-8, two for a character set of single bytes (ISO 8859-1, say).
enum class Decoding : std::uint8_t { unknown, utf8, single_bytes };

// What a terminal said it can show.
struct Capabilities {
    bool kitty_graphics = false;
    bool sixel = false;
    bool synchronized_output = false;
    // The terminal answered the device attributes request, and so every query written before it.
    bool answered = false;
    // The terminal reported its kitty keyboard protocol flags, so it takes `kitty_keyboard_push`.
    bool kitty_keyboard = false;
    // The terminal takes 24-bit colours: it read back one that was set, or it named itself as one
    // known to keep them.
    bool direct_colour = false;
    // The terminal named itself as kitty, which edits an image's frames in place (a=f); others
    // that take kitty graphics, Konsole among them, ignore such edits.
    bool kitty_frame_edits = false;
    // The terminal draws block and sextant characters itself, whatever its fonts have: it named
    // itself as kitty or foot, or VTE's number came in its secondary device attributes. Others
    // take them from fonts, which seldom have sextants.
    bool draws_sextants = false;
    Decoding decoding = Decoding::unknown;

    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// The queries written at start, in one write: a kitty graphics query of a one-pixel image (a=q
// checks it without storing it), a report of the synchronised output mode (DECRQM 2026), the
// kitty keyboard protocol's flags, a 24-bit background colour set, read back (DECRQSS of SGR)
// and reset, the terminal's name and version (XTVERSION), its secondary device attributes (DA2),
// the cursor's position (CPR) after a character of two UTF-8 bytes written from the line's tenth
// column, so that no reply, with its column of 11 or more, reads as a key, and erased again with
// the cursor put back; and last the primary device attributes (DA1), which every
// terminal answers, and answers after the rest.
inline constexpr std::string_view capability_query =
    "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\"
    "\x1B[?2026$p"
    "\x1B[?u"
    "\x1B[48;2;1;2;3m\x1BP$qm\x1B\\\x1B[0m"
    "\x1B[>q"
    "\x1B[>c"
    "\x1B"
    "7\r\x1B[9C\xC3\xA9\x1B[6n\r\x1B[9C\x1B[2X\x1B"
    "8"
    "\x1B[c";

// Pushes the kitty keyboard mode "disambiguate escape codes" (flag 1): Esc, Alt+key and Ctrl+key
// then come as ESC [ code ; modifiers u.
inline constexpr std::string_view kitty_keyboard_push = "\x1B[>1u";
// Pops that mode again, giving back the keyboard mode the terminal had before the push.
inline constexpr std::string_view kitty_keyboard_pop = "\x1B[<u";

// Reads the terminal's answers to `capability_query` as they arrive, in pieces of any size. Bytes
// that are no answer, such as keys typed meanwhile, are skipped.
class ReplyParser {
  public:
    // Takes the next bytes read; those after the device attributes reply are ignored.
    void feed(std::span<const std::uint8_t> bytes);

    // Whether the device attributes reply has come, and with it every earlier reply.
    bool is_complete() const { return capabilities_.answered; }

    // What the replies so far tell.
    Capabilities capabilities() const { return capabilities_; }

  private:
    void read_control_sequence(const ControlSequence& sequence);
    void read_control_string(std::uint8_t introducer, const ControlString& string);

    TerminalTokenizer tokenizer_;
    Capabilities capabilities_;
};

}  // namespace host
