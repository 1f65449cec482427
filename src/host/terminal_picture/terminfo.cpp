#include "terminfo.hpp"

// curses.h and term.h define macros with the names of functions and capabilities, so nothing is
// included after them.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

bool is_present_string(const char* value) {
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// What `question` finds in the terminfo entry of the terminal named by TERM; false without one.
template <typename Question>
bool ask_terminfo(int fd, Question question) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return false;
    }
    const bool answer = question();
    del_curterm(cur_term);
    return answer;
}

}  // namespace

bool terminfo_has_direct_colour(int fd) {
    return ask_terminfo(fd, [] {
        return tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || is_present_string(tigetstr("RGB")) ||
               tigetflag("Tc") > 0;
    });
}

bool terminfo_has_back_colour_erase(int fd) {
    return ask_terminfo(fd, [] { return tigetflag("bce") > 0; });
}

}  // namespace host
