/*
 * Translates the key codes of Linux's evdev input into SDL scancodes. Both name a key by its place
 * on the keyboard, not by the letter a layout gives it, so no layout comes into it. A constant
 * table pairs the two, its order is checked when the program is built, and the lookup is a binary
 * search that depends on that order. There is no state, so lookups may come in any order.
 */
#include "evdev_keys.hpp"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace host::sdl_window {
namespace {

struct EvdevKey {
    std::uint32_t code;
    // The names don't always match: KEY_SYSRQ is Print Screen, KEY_COMPOSE the application (menu)
    // key and KEY_102ND the extra backslash key of non-US keyboards.
    SDL_Scancode scancode;
};

// The keys of a PC keyboard by their Linux key codes (linux/input-event-codes.h), in the order
// of those codes.
constexpr EvdevKey evdev_keys[] = {
    {KEY_ESC, SDL_SCANCODE_ESCAPE},
    {KEY_1, SDL_SCANCODE_1},
    {KEY_2, SDL_SCANCODE_2},
    {KEY_3, SDL_SCANCODE_3},
    {KEY_4, SDL_SCANCODE_4},
    {KEY_5, SDL_SCANCODE_5},
    {KEY_6, SDL_SCANCODE_6},
    {KEY_7, SDL_SCANCODE_7},
    {KEY_8, SDL_SCANCODE_8},
    {KEY_9, SDL_SCANCODE_9},
    {KEY_0, SDL_SCANCODE_0},
    {KEY_MINUS, SDL_SCANCODE_MINUS},
    {KEY_EQUAL, SDL_SCANCODE_EQUALS},
    {KEY_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {KEY_TAB, SDL_SCANCODE_TAB},
    {KEY_Q, SDL_SCANCODE_Q},
    {KEY_W, SDL_SCANCODE_W},
    {KEY_E, SDL_SCANCODE_E},
    {KEY_R, SDL_SCANCODE_R},
    {KEY_T, SDL_SCANCODE_T},
    {KEY_Y, SDL_SCANCODE_Y},
    {KEY_U, SDL_SCANCODE_U},
    {KEY_I, SDL_SCANCODE_I},
    {KEY_O, SDL_SCANCODE_O},
    {KEY_P, SDL_SCANCODE_P},
    {KEY_LEFTBRACE, SDL_SCANCODE_LEFTBRACKET},
    {KEY_RIGHTBRACE, SDL_SCANCODE_RIGHTBRACKET},
    {KEY_ENTER, SDL_SCANCODE_RETURN},
    {KEY_LEFTCTRL, SDL_SCANCODE_LCTRL},
    {KEY_A, SDL_SCANCODE_A},
    {KEY_S, SDL_SCANCODE_S},
    {KEY_D, SDL_SCANCODE_D},
    {KEY_F, SDL_SCANCODE_F},
    {KEY_G, SDL_SCANCODE_G},
    {KEY_H, SDL_SCANCODE_H},
    {KEY_J, SDL_SCANCODE_J},
    {KEY_K, SDL_SCANCODE_K},
    {KEY_L, SDL_SCANCODE_L},
    {KEY_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {KEY_APOSTROPHE, SDL_SCANCODE_APOSTROPHE},
    {KEY_GRAVE, SDL_SCANCODE_GRAVE},
    {KEY_LEFTSHIFT, SDL_SCANCODE_LSHIFT},
    {KEY_BACKSLASH, SDL_SCANCODE_BACKSLASH},
    {KEY_Z, SDL_SCANCODE_Z},
    {KEY_X, SDL_SCANCODE_X},
    {KEY_C, SDL_SCANCODE_C},
    {KEY_V, SDL_SCANCODE_V},
    {KEY_B, SDL_SCANCODE_B},
    {KEY_N, SDL_SCANCODE_N},
    {KEY_M, SDL_SCANCODE_M},
    {KEY_COMMA, SDL_SCANCODE_COMMA},
    {KEY_DOT, SDL_SCANCODE_PERIOD},
    {KEY_SLASH, SDL_SCANCODE_SLASH},
    {KEY_RIGHTSHIFT, SDL_SCANCODE_RSHIFT},
    {KEY_KPASTERISK, SDL_SCANCODE_KP_MULTIPLY},
    {KEY_LEFTALT, SDL_SCANCODE_LALT},
    {KEY_SPACE, SDL_SCANCODE_SPACE},
    {KEY_CAPSLOCK, SDL_SCANCODE_CAPSLOCK},
    {KEY_F1, SDL_SCANCODE_F1},
    {KEY_F2, SDL_SCANCODE_F2},
    {KEY_F3, SDL_SCANCODE_F3},
    {KEY_F4, SDL_SCANCODE_F4},
    {KEY_F5, SDL_SCANCODE_F5},
    {KEY_F6, SDL_SCANCODE_F6},
    {KEY_F7, SDL_SCANCODE_F7},
    {KEY_F8, SDL_SCANCODE_F8},
    {KEY_F9, SDL_SCANCODE_F9},
    {KEY_F10, SDL_SCANCODE_F10},
    {KEY_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
    {KEY_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
    {KEY_KP7, SDL_SCANCODE_KP_7},
    {KEY_KP8, SDL_SCANCODE_KP_8},
    {KEY_KP9, SDL_SCANCODE_KP_9},
    {KEY_KPMINUS, SDL_SCANCODE_KP_MINUS},
    {KEY_KP4, SDL_SCANCODE_KP_4},
    {KEY_KP5, SDL_SCANCODE_KP_5},
    {KEY_KP6, SDL_SCANCODE_KP_6},
    {KEY_KPPLUS, SDL_SCANCODE_KP_PLUS},
    {KEY_KP1, SDL_SCANCODE_KP_1},
    {KEY_KP2, SDL_SCANCODE_KP_2},
    {KEY_KP3, SDL_SCANCODE_KP_3},
    {KEY_KP0, SDL_SCANCODE_KP_0},
    {KEY_KPDOT, SDL_SCANCODE_KP_PERIOD},
    {KEY_102ND, SDL_SCANCODE_NONUSBACKSLASH},
    {KEY_F11, SDL_SCANCODE_F11},
    {KEY_F12, SDL_SCANCODE_F12},
    {KEY_KPENTER, SDL_SCANCODE_KP_ENTER},
    {KEY_RIGHTCTRL, SDL_SCANCODE_RCTRL},
    {KEY_KPSLASH, SDL_SCANCODE_KP_DIVIDE},
    {KEY_SYSRQ, SDL_SCANCODE_PRINTSCREEN},
    {KEY_RIGHTALT, SDL_SCANCODE_RALT},
    {KEY_HOME, SDL_SCANCODE_HOME},
    {KEY_UP, SDL_SCANCODE_UP},
    {KEY_PAGEUP, SDL_SCANCODE_PAGEUP},
    {KEY_LEFT, SDL_SCANCODE_LEFT},
    {KEY_RIGHT, SDL_SCANCODE_RIGHT},
    {KEY_END, SDL_SCANCODE_END},
    {KEY_DOWN, SDL_SCANCODE_DOWN},
    {KEY_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
    {KEY_INSERT, SDL_SCANCODE_INSERT},
    {KEY_DELETE, SDL_SCANCODE_DELETE},
    {KEY_PAUSE, SDL_SCANCODE_PAUSE},
    {KEY_LEFTMETA, SDL_SCANCODE_LGUI},
    {KEY_RIGHTMETA, SDL_SCANCODE_RGUI},
    {KEY_COMPOSE, SDL_SCANCODE_APPLICATION},
};
// A row out of place stops the build rather than making the search miss keys. A new key goes where
// its number falls, not beside its relatives: KEY_F11 is 87 and so follows KEY_102ND (86), far
// from KEY_F10 (68).
static_assert(std::is_sorted(std::begin(evdev_keys), std::end(evdev_keys),
                             [](EvdevKey a, EvdevKey b) { return a.code < b.code; }),
              "the keys are in the order of their codes");

}  // namespace

// A code without a row gives SDL_SCANCODE_UNKNOWN, whether it falls in a gap of the table or past
// its end.
SDL_Scancode scancode_of_evdev_key(std::uint32_t code) {
    // Finds the first row whose code is not below `code`. For 87 that is the row of KEY_F11; for
    // 113, which has no row, it is KEY_PAUSE (119), the next one up.
    const auto found = std::lower_bound(std::begin(evdev_keys), std::end(evdev_keys), code,
                                        [](EvdevKey key, std::uint32_t c) { return key.code < c; });
    // The end is tested first, as a code above KEY_COMPOSE (127) finds no row to read. The codes
    // are then compared, so that 113 doesn't pass for KEY_PAUSE.
    return found != std::end(evdev_keys) && found->code == code ? found->scancode
                                                                : SDL_SCANCODE_UNKNOWN;
}

}  // namespace host::sdl_window
