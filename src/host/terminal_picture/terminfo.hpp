#pragma once

namespace host {

// Whether the terminfo entry of the terminal named by TERM says that it takes 24-bit colours:
// the RGB capability (a flag, a number or a string) or tmux's Tc flag. The terminal's size is
// read from `fd`.
bool terminfo_has_direct_colour(int fd);

// Whether that entry says the terminal erases with the background colour set (its bce flag).
bool terminfo_has_back_colour_erase(int fd);

}  // namespace host
