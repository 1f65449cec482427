#include "host/terminal/terminfo.hpp"

// curses.h and term.h define macros with the names of functions and capabilities, so nothing is
// included after them.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

bool is_present_string(const char* value) {
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

bool terminfo_has_direct_colour(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return false;
    }
    const bool has_direct_colour = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 ||
                                   is_present_string(tigetstr("RGB")) || tigetflag("Tc") > 0;
    del_curterm(cur_term);
    return has_direct_colour;
}

}  // namespace host
