/*
 * Translates SDL scan codes and modifier bits into the terms of the shared PC keyboard model,
 * which decides what keystroke results. A press is looked up in two constant tables by position,
 * its modifiers are reduced to a few flags, and both go to the one PcKeyboard that text input and
 * key releases also reach. That object links the calls: a press may leave its character to the
 * text that follows, and a released Alt may complete a code typed on the keypad. Window commands
 * are picked out on the way, so they never reach the keystroke queue.
 */
#include "host/sdl_window/keyboard.hpp"

#include "host/keys/key_rows.hpp"

namespace host::sdl_window {
namespace {

// The typing keys by their position.
constexpr TypingKeyRow<SDL_Scancode> typing_keys[] = {
    {SDL_SCANCODE_GRAVE, bios::typing_key('`')},
    {SDL_SCANCODE_1, bios::typing_key('1')},
    {SDL_SCANCODE_2, bios::typing_key('2')},
    {SDL_SCANCODE_3, bios::typing_key('3')},
    {SDL_SCANCODE_4, bios::typing_key('4')},
    {SDL_SCANCODE_5, bios::typing_key('5')},
    {SDL_SCANCODE_6, bios::typing_key('6')},
    {SDL_SCANCODE_7, bios::typing_key('7')},
    {SDL_SCANCODE_8, bios::typing_key('8')},
    {SDL_SCANCODE_9, bios::typing_key('9')},
    {SDL_SCANCODE_0, bios::typing_key('0')},
    {SDL_SCANCODE_MINUS, bios::typing_key('-')},
    {SDL_SCANCODE_EQUALS, bios::typing_key('=')},
    {SDL_SCANCODE_Q, bios::typing_key('q')},
    {SDL_SCANCODE_W, bios::typing_key('w')},
    {SDL_SCANCODE_E, bios::typing_key('e')},
    {SDL_SCANCODE_R, bios::typing_key('r')},
    {SDL_SCANCODE_T, bios::typing_key('t')},
    {SDL_SCANCODE_Y, bios::typing_key('y')},
    {SDL_SCANCODE_U, bios::typing_key('u')},
    {SDL_SCANCODE_I, bios::typing_key('i')},
    {SDL_SCANCODE_O, bios::typing_key('o')},
    {SDL_SCANCODE_P, bios::typing_key('p')},
    {SDL_SCANCODE_LEFTBRACKET, bios::typing_key('[')},
    {SDL_SCANCODE_RIGHTBRACKET, bios::typing_key(']')},
    {SDL_SCANCODE_A, bios::typing_key('a')},
    {SDL_SCANCODE_S, bios::typing_key('s')},
    {SDL_SCANCODE_D, bios::typing_key('d')},
    {SDL_SCANCODE_F, bios::typing_key('f')},
    {SDL_SCANCODE_G, bios::typing_key('g')},
    {SDL_SCANCODE_H, bios::typing_key('h')},
    {SDL_SCANCODE_J, bios::typing_key('j')},
    {SDL_SCANCODE_K, bios::typing_key('k')},
    {SDL_SCANCODE_L, bios::typing_key('l')},
    {SDL_SCANCODE_SEMICOLON, bios::typing_key(';')},
    {SDL_SCANCODE_APOSTROPHE, bios::typing_key('\'')},
    {SDL_SCANCODE_BACKSLASH, bios::typing_key('\\')},
    {SDL_SCANCODE_Z, bios::typing_key('z')},
    {SDL_SCANCODE_X, bios::typing_key('x')},
    {SDL_SCANCODE_C, bios::typing_key('c')},
    {SDL_SCANCODE_V, bios::typing_key('v')},
    {SDL_SCANCODE_B, bios::typing_key('b')},
    {SDL_SCANCODE_N, bios::typing_key('n')},
    {SDL_SCANCODE_M, bios::typing_key('m')},
    {SDL_SCANCODE_COMMA, bios::typing_key(',')},
    {SDL_SCANCODE_PERIOD, bios::typing_key('.')},
    {SDL_SCANCODE_SLASH, bios::typing_key('/')},
    {SDL_SCANCODE_SPACE, bios::typing_key(' ')},
    {SDL_SCANCODE_NONUSBACKSLASH, bios::key_102nd},
};

// The keys whose keystrokes the BIOS fixes.
constexpr FixedKeyRow<SDL_Scancode> fixed_keys[] = {
    {SDL_SCANCODE_ESCAPE, &bios::escape},
    {SDL_SCANCODE_BACKSPACE, &bios::backspace},
    {SDL_SCANCODE_TAB, &bios::tab},
    {SDL_SCANCODE_RETURN, &bios::enter},
    {SDL_SCANCODE_F1, &bios::f1},
    {SDL_SCANCODE_F2, &bios::f2},
    {SDL_SCANCODE_F3, &bios::f3},
    {SDL_SCANCODE_F4, &bios::f4},
    {SDL_SCANCODE_F5, &bios::f5},
    {SDL_SCANCODE_F6, &bios::f6},
    {SDL_SCANCODE_F7, &bios::f7},
    {SDL_SCANCODE_F8, &bios::f8},
    {SDL_SCANCODE_F9, &bios::f9},
    {SDL_SCANCODE_F10, &bios::f10},
    {SDL_SCANCODE_F11, &bios::f11},
    {SDL_SCANCODE_F12, &bios::f12},
    {SDL_SCANCODE_PRINTSCREEN, &bios::print_screen},
    {SDL_SCANCODE_PAUSE, &bios::pause},
    {SDL_SCANCODE_INSERT, &bios::insert},
    {SDL_SCANCODE_HOME, &bios::home},
    {SDL_SCANCODE_PAGEUP, &bios::page_up},
    {SDL_SCANCODE_DELETE, &bios::del},
    {SDL_SCANCODE_END, &bios::end},
    {SDL_SCANCODE_PAGEDOWN, &bios::page_down},
    {SDL_SCANCODE_UP, &bios::up},
    {SDL_SCANCODE_LEFT, &bios::left},
    {SDL_SCANCODE_DOWN, &bios::down},
    {SDL_SCANCODE_RIGHT, &bios::right},
    {SDL_SCANCODE_KP_DIVIDE, &bios::keypad_divide},
    {SDL_SCANCODE_KP_MULTIPLY, &bios::keypad_multiply},
    {SDL_SCANCODE_KP_MINUS, &bios::keypad_minus},
    {SDL_SCANCODE_KP_PLUS, &bios::keypad_plus},
    {SDL_SCANCODE_KP_ENTER, &bios::keypad_enter},
    {SDL_SCANCODE_KP_7, &bios::keypad_7},
    {SDL_SCANCODE_KP_8, &bios::keypad_8},
    {SDL_SCANCODE_KP_9, &bios::keypad_9},
    {SDL_SCANCODE_KP_4, &bios::keypad_4},
    {SDL_SCANCODE_KP_5, &bios::keypad_5},
    {SDL_SCANCODE_KP_6, &bios::keypad_6},
    {SDL_SCANCODE_KP_1, &bios::keypad_1},
    {SDL_SCANCODE_KP_2, &bios::keypad_2},
    {SDL_SCANCODE_KP_3, &bios::keypad_3},
    {SDL_SCANCODE_KP_0, &bios::keypad_0},
    {SDL_SCANCODE_KP_PERIOD, &bios::keypad_period},
};
// Checked when compiling, over both tables together: a scan code added to one while the other
// already has it stops the build, rather than leaving the order of the lookup to decide which row
// counts.
static_assert(has_no_two_codes_alike(typing_keys, fixed_keys), "two keys have the same code");

// The modifier state of SDL_Keymod as the BIOS sees it. AltGr is reported as Right Alt or
// Mode.
constexpr Held held_of(Uint16 modifiers) {
    // The SDL masks cover the left and right key together, so either Shift or either Ctrl is
    // enough. The Alt flags overlap on purpose: Left Alt gives alt alone, while Right Alt or Mode
    // gives both alt and alt_gr. Code that must tell AltGr from a plain Alt therefore has to look
    // at alt_gr as well. num_lock is the state of the lock, not a key being held.
    const auto is_held = [modifiers](int mask) { return (modifiers & mask) != 0; };
    return {
        .shift = is_held(KMOD_SHIFT),
        .ctrl = is_held(KMOD_CTRL),
        .alt = is_held(KMOD_ALT | KMOD_MODE),
        .alt_gr = is_held(KMOD_RALT | KMOD_MODE),
        .num_lock = is_held(KMOD_NUM),
    };
}

// The PC key at the position of an SDL key.
PcKey pc_key_of(SDL_Scancode key) {
    // Neither Alt key has a row in the tables, so the last argument is what identifies them;
    // without it the release of Alt could not be recognised in key_up.
    return pc_key_in(key, typing_keys, fixed_keys,
                     key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT);
}

}  // namespace

// An empty result does not mean that the press had no effect: the character may follow through
// text_input, so the caller must pass that event on too.
std::optional<pc::Keystroke> Keyboard::key_down(SDL_Scancode key, Uint16 modifiers) {
    return keyboard_.key_down(pc_key_of(key), held_of(modifiers));
}

void Keyboard::press_in_window(SDL_Scancode key, Uint16 modifiers, bool is_repeat,
                               WindowCommands& window, KeystrokeQueue& keys) {
    // Tested before key_down, so the press that asks for a picture is not fed to the keyboard's
    // state at all.
    if (prints_the_screen(pc_key_of(key), held_of(modifiers))) {
        // Holding the key down saves one picture, not one for each repeat.
        if (!is_repeat) {
            window.save_picture();
        }
        // Repeats end here as well; otherwise they would go on to key_down and could arrive as
        // keystrokes.
        return;
    }
    // Alt+Enter is recognised by its finished keystroke rather than by scan code, so whatever key
    // and modifiers give that keystroke count as the command.
    const std::optional<pc::Keystroke> keystroke = key_down(key, modifiers);
    // An empty optional equals no keystroke, so a key that gives none passes both branches and
    // nothing is queued.
    if (keystroke == alt_enter) {
        // A repeat is swallowed without being queued: holding Alt+Enter switches once instead of
        // flickering between the modes, and the program sees none of it.
        if (!is_repeat) {
            window.switch_full_screen();
        }
    } else if (keystroke) {
        keys.push(*keystroke);
    }
}

// Goes to the same keyboard_ as the presses, after the key_down it belongs to; the order of SDL's
// events must be kept.
std::optional<pc::Keystroke> Keyboard::text_input(char32_t character) {
    return keyboard_.text_input(character);
}

// The modifiers are not needed here, since the key itself tells whether Alt was let go.
std::optional<pc::Keystroke> Keyboard::key_up(SDL_Scancode key) {
    return keyboard_.key_up(pc_key_of(key));
}

}  // namespace host::sdl_window
