/*
 * Translates a browser's keyboard events into BIOS keystrokes by way of two compile-time tables
 * keyed by the event's code. Each press or release first becomes a PC key through `pc_key_of`, and
 * a press's modifier bits become a `Held`; `keyboard_` then decides which keystroke results, if
 * any. A press that gives none there may still be delivered as the text it typed. Presses and
 * releases must go to the same object, because a character code entered with Alt held is delivered
 * only when Alt is released. `code_of` reads the typing table the other way, from character to
 * code.
 */
#include "host/page_keys/page_keyboard.hpp"

#include "host/keys/key_rows.hpp"

namespace host {
namespace {

// The typing keys by their position.
constexpr TypingKeyRow<std::string_view> typing_keys[] = {
    {"Backquote", bios::typing_key('`')},    {"Digit1", bios::typing_key('1')},
    {"Digit2", bios::typing_key('2')},       {"Digit3", bios::typing_key('3')},
    {"Digit4", bios::typing_key('4')},       {"Digit5", bios::typing_key('5')},
    {"Digit6", bios::typing_key('6')},       {"Digit7", bios::typing_key('7')},
    {"Digit8", bios::typing_key('8')},       {"Digit9", bios::typing_key('9')},
    {"Digit0", bios::typing_key('0')},       {"Minus", bios::typing_key('-')},
    {"Equal", bios::typing_key('=')},        {"KeyQ", bios::typing_key('q')},
    {"KeyW", bios::typing_key('w')},         {"KeyE", bios::typing_key('e')},
    {"KeyR", bios::typing_key('r')},         {"KeyT", bios::typing_key('t')},
    {"KeyY", bios::typing_key('y')},         {"KeyU", bios::typing_key('u')},
    {"KeyI", bios::typing_key('i')},         {"KeyO", bios::typing_key('o')},
    {"KeyP", bios::typing_key('p')},         {"BracketLeft", bios::typing_key('[')},
    {"BracketRight", bios::typing_key(']')}, {"KeyA", bios::typing_key('a')},
    {"KeyS", bios::typing_key('s')},         {"KeyD", bios::typing_key('d')},
    {"KeyF", bios::typing_key('f')},         {"KeyG", bios::typing_key('g')},
    {"KeyH", bios::typing_key('h')},         {"KeyJ", bios::typing_key('j')},
    {"KeyK", bios::typing_key('k')},         {"KeyL", bios::typing_key('l')},
    {"Semicolon", bios::typing_key(';')},    {"Quote", bios::typing_key('\'')},
    {"Backslash", bios::typing_key('\\')},   {"KeyZ", bios::typing_key('z')},
    {"KeyX", bios::typing_key('x')},         {"KeyC", bios::typing_key('c')},
    {"KeyV", bios::typing_key('v')},         {"KeyB", bios::typing_key('b')},
    {"KeyN", bios::typing_key('n')},         {"KeyM", bios::typing_key('m')},
    {"Comma", bios::typing_key(',')},        {"Period", bios::typing_key('.')},
    {"Slash", bios::typing_key('/')},        {"Space", bios::typing_key(' ')},
    {"IntlBackslash", bios::key_102nd},
};

// The keys whose keystrokes the BIOS fixes.
constexpr FixedKeyRow<std::string_view> fixed_keys[] = {
    {"Escape", &bios::escape},
    {"Backspace", &bios::backspace},
    {"Tab", &bios::tab},
    {"Enter", &bios::enter},
    {"F1", &bios::f1},
    {"F2", &bios::f2},
    {"F3", &bios::f3},
    {"F4", &bios::f4},
    {"F5", &bios::f5},
    {"F6", &bios::f6},
    {"F7", &bios::f7},
    {"F8", &bios::f8},
    {"F9", &bios::f9},
    {"F10", &bios::f10},
    {"F11", &bios::f11},
    {"F12", &bios::f12},
    {"PrintScreen", &bios::print_screen},
    {"Pause", &bios::pause},
    {"Insert", &bios::insert},
    {"Home", &bios::home},
    {"PageUp", &bios::page_up},
    {"Delete", &bios::del},
    {"End", &bios::end},
    {"PageDown", &bios::page_down},
    {"ArrowUp", &bios::up},
    {"ArrowLeft", &bios::left},
    {"ArrowDown", &bios::down},
    {"ArrowRight", &bios::right},
    {"NumpadDivide", &bios::keypad_divide},
    {"NumpadMultiply", &bios::keypad_multiply},
    {"NumpadSubtract", &bios::keypad_minus},
    {"NumpadAdd", &bios::keypad_plus},
    {"NumpadEnter", &bios::keypad_enter},
    {"Numpad7", &bios::keypad_7},
    {"Numpad8", &bios::keypad_8},
    {"Numpad9", &bios::keypad_9},
    {"Numpad4", &bios::keypad_4},
    {"Numpad5", &bios::keypad_5},
    {"Numpad6", &bios::keypad_6},
    {"Numpad1", &bios::keypad_1},
    {"Numpad2", &bios::keypad_2},
    {"Numpad3", &bios::keypad_3},
    {"Numpad0", &bios::keypad_0},
    {"NumpadDecimal", &bios::keypad_period},
};
// Rows are found by their code, so a code listed twice, in one table or across both, would leave
// its key ambiguous; a row added by mistake stops the build here.
static_assert(has_no_two_codes_alike(typing_keys, fixed_keys), "two keys have the same code");

// The PC key at the position that `code` names.
PcKey pc_key_of(std::string_view code) {
    // Alt has no row in either table, so it is recognised by its two codes and passed on as a
    // flag; without it `key_up` could not tell that Alt was released.
    return pc_key_in(code, typing_keys, fixed_keys, code == "AltLeft" || code == "AltRight");
}

// AltGr sets the AltGraph state; where the system reports it as Ctrl+Alt as well, the AltGraph
// state still tells the layout's character apart from a Ctrl+Alt keystroke.
Held held_of(PageModifiers modifiers) {
    // True when at least one bit of the mask is set, so `alt` below holds for either Alt state:
    // bits 0x08 give alt and alt_gr without ctrl, while 0x06 give ctrl and alt without alt_gr.
    const auto is_held = [modifiers](std::uint8_t bit) { return (modifiers.bits & bit) != 0; };
    return {
        .shift = is_held(PageModifiers::shift),
        .ctrl = is_held(PageModifiers::ctrl),
        .alt = is_held(PageModifiers::alt | PageModifiers::alt_graph),
        .alt_gr = is_held(PageModifiers::alt_graph),
        .num_lock = is_held(PageModifiers::num_lock),
    };
}

}  // namespace

std::optional<pc::Keystroke> PageKeyboard::key_down(std::string_view code, char32_t character,
                                                    PageModifiers modifiers) {
    // The key's position goes first, and returning here keeps one press from being delivered a
    // second time as text.
    if (const auto keystroke = keyboard_.key_down(pc_key_of(code), held_of(modifiers))) {
        return keystroke;
    }
    // 0 stands for a key that names no character, such as Shift, and must not be typed as a
    // character of its own.
    return character != 0 ? keyboard_.text_input(character) : std::nullopt;
}

// Needs no modifiers: the digits typed while Alt was down came through `key_down` into the same
// `keyboard_`.
std::optional<pc::Keystroke> PageKeyboard::key_up(std::string_view code) {
    return keyboard_.key_up(pc_key_of(code));
}

bool PageKeyboard::prints_the_screen(std::string_view code, PageModifiers modifiers) {
    // The `host::` is needed: inside the class the plain name finds this member, which takes other
    // arguments, and hides the function.
    return host::prints_the_screen(pc_key_of(code), held_of(modifiers));
}

// Searches only the typing keys, comparing characters exactly, so a caller with a capital lowers
// it first, as `look_of` does: its key 'Q' is looked up as 'q'. The view returned points at a
// string literal and stays valid for the whole run.
std::string_view PageKeyboard::code_of(char character) {
    for (const TypingKeyRow<std::string_view>& row : typing_keys) {
        if (row.pc_key.character == character) {
            return row.code;
        }
    }
    return {};
}

}  // namespace host
