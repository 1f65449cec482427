/*
 * Builds a table from X key code to SDL scancode by asking the X server's keymap for the name of
 * each key and looking that name up in a fixed list. The result depends on where a key sits and
 * not on what the layout types with it. The keyboard description fetched from Xlib lives only
 * during the call, and the returned array holds plain scancodes, so nothing in it refers to freed
 * memory. A change of the keymap therefore shows only after another call.
 */
#include "x11_key_positions.hpp"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace host::sdl_window {
namespace {

// One row of the lookup list. The name is stored without NUL padding, so it compares equal only to
// a name that `name_of` has cut to its real length.
struct KeyPosition {
    std::string_view key_name;
    SDL_Scancode scancode;
};

// The keys of a PC keyboard by their XKB names, each at SDL's scancode of the key in that place.
// Some keys have two names, in different keycodes files. Level 3 Shift and Mode Switch, keys of
// no place of their own, stand for AltGr's Right Alt and for Mode.
constexpr KeyPosition key_positions[] = {
    {"ESC", SDL_SCANCODE_ESCAPE},
    {"FK01", SDL_SCANCODE_F1},
    {"FK02", SDL_SCANCODE_F2},
    {"FK03", SDL_SCANCODE_F3},
    {"FK04", SDL_SCANCODE_F4},
    {"FK05", SDL_SCANCODE_F5},
    {"FK06", SDL_SCANCODE_F6},
    {"FK07", SDL_SCANCODE_F7},
    {"FK08", SDL_SCANCODE_F8},
    {"FK09", SDL_SCANCODE_F9},
    {"FK10", SDL_SCANCODE_F10},
    {"FK11", SDL_SCANCODE_F11},
    {"FK12", SDL_SCANCODE_F12},
    {"PRSC", SDL_SCANCODE_PRINTSCREEN},
    {"SCLK", SDL_SCANCODE_SCROLLLOCK},
    {"PAUS", SDL_SCANCODE_PAUSE},
    {"TLDE", SDL_SCANCODE_GRAVE},
    {"AE01", SDL_SCANCODE_1},
    {"AE02", SDL_SCANCODE_2},
    {"AE03", SDL_SCANCODE_3},
    {"AE04", SDL_SCANCODE_4},
    {"AE05", SDL_SCANCODE_5},
    {"AE06", SDL_SCANCODE_6},
    {"AE07", SDL_SCANCODE_7},
    {"AE08", SDL_SCANCODE_8},
    {"AE09", SDL_SCANCODE_9},
    {"AE10", SDL_SCANCODE_0},
    {"AE11", SDL_SCANCODE_MINUS},
    {"AE12", SDL_SCANCODE_EQUALS},
    {"BKSP", SDL_SCANCODE_BACKSPACE},
    {"TAB", SDL_SCANCODE_TAB},
    {"AD01", SDL_SCANCODE_Q},
    {"AD02", SDL_SCANCODE_W},
    {"AD03", SDL_SCANCODE_E},
    {"AD04", SDL_SCANCODE_R},
    {"AD05", SDL_SCANCODE_T},
    {"AD06", SDL_SCANCODE_Y},
    {"AD07", SDL_SCANCODE_U},
    {"AD08", SDL_SCANCODE_I},
    {"AD09", SDL_SCANCODE_O},
    {"AD10", SDL_SCANCODE_P},
    {"AD11", SDL_SCANCODE_LEFTBRACKET},
    {"AD12", SDL_SCANCODE_RIGHTBRACKET},
    {"BKSL", SDL_SCANCODE_BACKSLASH},
    {"AC12", SDL_SCANCODE_BACKSLASH},
    {"CAPS", SDL_SCANCODE_CAPSLOCK},
    {"AC01", SDL_SCANCODE_A},
    {"AC02", SDL_SCANCODE_S},
    {"AC03", SDL_SCANCODE_D},
    {"AC04", SDL_SCANCODE_F},
    {"AC05", SDL_SCANCODE_G},
    {"AC06", SDL_SCANCODE_H},
    {"AC07", SDL_SCANCODE_J},
    {"AC08", SDL_SCANCODE_K},
    {"AC09", SDL_SCANCODE_L},
    {"AC10", SDL_SCANCODE_SEMICOLON},
    {"AC11", SDL_SCANCODE_APOSTROPHE},
    {"RTRN", SDL_SCANCODE_RETURN},
    {"LFSH", SDL_SCANCODE_LSHIFT},
    {"LSGT", SDL_SCANCODE_NONUSBACKSLASH},
    {"AB01", SDL_SCANCODE_Z},
    {"AB02", SDL_SCANCODE_X},
    {"AB03", SDL_SCANCODE_C},
    {"AB04", SDL_SCANCODE_V},
    {"AB05", SDL_SCANCODE_B},
    {"AB06", SDL_SCANCODE_N},
    {"AB07", SDL_SCANCODE_M},
    {"AB08", SDL_SCANCODE_COMMA},
    {"AB09", SDL_SCANCODE_PERIOD},
    {"AB10", SDL_SCANCODE_SLASH},
    {"RTSH", SDL_SCANCODE_RSHIFT},
    {"LCTL", SDL_SCANCODE_LCTRL},
    {"LWIN", SDL_SCANCODE_LGUI},
    {"LMTA", SDL_SCANCODE_LGUI},
    {"LALT", SDL_SCANCODE_LALT},
    {"SPCE", SDL_SCANCODE_SPACE},
    {"RALT", SDL_SCANCODE_RALT},
    {"RWIN", SDL_SCANCODE_RGUI},
    {"RMTA", SDL_SCANCODE_RGUI},
    {"COMP", SDL_SCANCODE_APPLICATION},
    {"MENU", SDL_SCANCODE_APPLICATION},
    {"RCTL", SDL_SCANCODE_RCTRL},
    {"LVL3", SDL_SCANCODE_RALT},
    {"MDSW", SDL_SCANCODE_MODE},
    {"INS", SDL_SCANCODE_INSERT},
    {"HOME", SDL_SCANCODE_HOME},
    {"PGUP", SDL_SCANCODE_PAGEUP},
    {"DELE", SDL_SCANCODE_DELETE},
    {"END", SDL_SCANCODE_END},
    {"PGDN", SDL_SCANCODE_PAGEDOWN},
    {"UP", SDL_SCANCODE_UP},
    {"LEFT", SDL_SCANCODE_LEFT},
    {"DOWN", SDL_SCANCODE_DOWN},
    {"RGHT", SDL_SCANCODE_RIGHT},
    {"NMLK", SDL_SCANCODE_NUMLOCKCLEAR},
    {"KPDV", SDL_SCANCODE_KP_DIVIDE},
    {"KPMU", SDL_SCANCODE_KP_MULTIPLY},
    {"KPSU", SDL_SCANCODE_KP_MINUS},
    {"KPAD", SDL_SCANCODE_KP_PLUS},
    {"KPEN", SDL_SCANCODE_KP_ENTER},
    {"KP7", SDL_SCANCODE_KP_7},
    {"KP8", SDL_SCANCODE_KP_8},
    {"KP9", SDL_SCANCODE_KP_9},
    {"KP4", SDL_SCANCODE_KP_4},
    {"KP5", SDL_SCANCODE_KP_5},
    {"KP6", SDL_SCANCODE_KP_6},
    {"KP1", SDL_SCANCODE_KP_1},
    {"KP2", SDL_SCANCODE_KP_2},
    {"KP3", SDL_SCANCODE_KP_3},
    {"KP0", SDL_SCANCODE_KP_0},
    {"KPDL", SDL_SCANCODE_KP_PERIOD},
    {"KPEQ", SDL_SCANCODE_KP_EQUALS},
};

// An XKB key name: up to four characters, the rest NUL.
std::string_view name_of(const XkbKeyNameRec& key) {
    // A name of four characters, such as AC01, fills the field and has no NUL after it, so the
    // length must be bounded; UP stops at its first NUL and gives length 2. The view points into
    // `key`, and is valid only until the keyboard description is freed.
    return {key.name, ::strnlen(key.name, XkbKeyNameLength)};
}

// Searches from the start and takes the first exact match, so a name should stand in the list
// once, while a scancode may repeat: BKSL and AC12 both give SDL_SCANCODE_BACKSLASH.
SDL_Scancode scancode_of_key_named(std::string_view name) {
    const auto* position =
        std::find_if(std::begin(key_positions), std::end(key_positions),
                     [name](const KeyPosition& key) { return key.key_name == name; });
    return position == std::end(key_positions) ? SDL_SCANCODE_UNKNOWN : position->scancode;
}

}  // namespace

// Each failure on the way leaves entries at SDL_SCANCODE_UNKNOWN instead of reporting an error, so
// the caller can index the result with any key code from 0 to 255.
ScancodesOfKeyCodes scancodes_by_key_position(::Display* display) {
    ScancodesOfKeyCodes scancodes{};
    scancodes.fill(SDL_SCANCODE_UNKNOWN);
    // The mask 0 asks for no part of the key map itself; the description still carries the lowest
    // and highest key codes, which the loop below needs.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard) {
        return scancodes;
    }
    // The names are a separate request that fills in `keyboard->names`; both pointers are checked
    // before the key array is indexed.
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys) {
        // Key codes are one byte wide, so the highest possible, 255, still fits the array of 256.
        // The counter is an int because a one-byte counter would wrap to 0 after 255 and never end
        // the loop.
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            scancodes[static_cast<std::size_t>(code)] =
                scancode_of_key_named(name_of(keyboard->names->keys[code]));
        }
    }
    // True frees the whole description, names included, so this must come after the last use of a
    // name's view.
    XkbFreeKeyboard(keyboard, 0, True);
    return scancodes;
}

}  // namespace host::sdl_window
