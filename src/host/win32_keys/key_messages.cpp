/*
 * Translates Windows key codes into the PC's keys and passes them to the shared keyboard logic.
 * Two constant tables, one for typing keys and one for keys with fixed keystrokes, give the PC key
 * for a code. Key presses, releases and the Print Screen test all go through pc_key_of first, so
 * they agree on what a code means. Characters skip the tables, because they arrive as code points,
 * but end at the same keyboard_ as the keys.
 */
#include "host/win32_keys/key_messages.hpp"

#include "host/keys/key_rows.hpp"

namespace host::win32 {
namespace {

// The typing keys by their position.
constexpr TypingKeyRow<WindowsKey> typing_keys[] = {
    {0x29, bios::typing_key('`')},  {0x02, bios::typing_key('1')}, {0x03, bios::typing_key('2')},
    {0x04, bios::typing_key('3')},  {0x05, bios::typing_key('4')}, {0x06, bios::typing_key('5')},
    {0x07, bios::typing_key('6')},  {0x08, bios::typing_key('7')}, {0x09, bios::typing_key('8')},
    {0x0A, bios::typing_key('9')},  {0x0B, bios::typing_key('0')}, {0x0C, bios::typing_key('-')},
    {0x0D, bios::typing_key('=')},  {0x10, bios::typing_key('q')}, {0x11, bios::typing_key('w')},
    {0x12, bios::typing_key('e')},  {0x13, bios::typing_key('r')}, {0x14, bios::typing_key('t')},
    {0x15, bios::typing_key('y')},  {0x16, bios::typing_key('u')}, {0x17, bios::typing_key('i')},
    {0x18, bios::typing_key('o')},  {0x19, bios::typing_key('p')}, {0x1A, bios::typing_key('[')},
    {0x1B, bios::typing_key(']')},  {0x1E, bios::typing_key('a')}, {0x1F, bios::typing_key('s')},
    {0x20, bios::typing_key('d')},  {0x21, bios::typing_key('f')}, {0x22, bios::typing_key('g')},
    {0x23, bios::typing_key('h')},  {0x24, bios::typing_key('j')}, {0x25, bios::typing_key('k')},
    {0x26, bios::typing_key('l')},  {0x27, bios::typing_key(';')}, {0x28, bios::typing_key('\'')},
    {0x2B, bios::typing_key('\\')}, {0x2C, bios::typing_key('z')}, {0x2D, bios::typing_key('x')},
    {0x2E, bios::typing_key('c')},  {0x2F, bios::typing_key('v')}, {0x30, bios::typing_key('b')},
    {0x31, bios::typing_key('n')},  {0x32, bios::typing_key('m')}, {0x33, bios::typing_key(',')},
    {0x34, bios::typing_key('.')},  {0x35, bios::typing_key('/')}, {0x39, bios::typing_key(' ')},
    {0x56, bios::key_102nd},
};

// The keys whose keystrokes the BIOS fixes.
constexpr FixedKeyRow<WindowsKey> fixed_keys[] = {
    {0x01, &bios::escape},
    {0x0E, &bios::backspace},
    {0x0F, &bios::tab},
    {0x1C, &bios::enter},
    {0x3B, &bios::f1},
    {0x3C, &bios::f2},
    {0x3D, &bios::f3},
    {0x3E, &bios::f4},
    {0x3F, &bios::f5},
    {0x40, &bios::f6},
    {0x41, &bios::f7},
    {0x42, &bios::f8},
    {0x43, &bios::f9},
    {0x44, &bios::f10},
    {0x57, &bios::f11},
    {0x58, &bios::f12},
    {print_screen_key, &bios::print_screen},
    {pause_key, &bios::pause},
    {0xE052, &bios::insert},
    {0xE047, &bios::home},
    {0xE049, &bios::page_up},
    {0xE053, &bios::del},
    {0xE04F, &bios::end},
    {0xE051, &bios::page_down},
    {0xE048, &bios::up},
    {0xE04B, &bios::left},
    {0xE050, &bios::down},
    {0xE04D, &bios::right},
    {0xE035, &bios::keypad_divide},
    {0x37, &bios::keypad_multiply},
    {0x4A, &bios::keypad_minus},
    {0x4E, &bios::keypad_plus},
    {0xE01C, &bios::keypad_enter},
    {0x47, &bios::keypad_7},
    {0x48, &bios::keypad_8},
    {0x49, &bios::keypad_9},
    {0x4B, &bios::keypad_4},
    {0x4C, &bios::keypad_5},
    {0x4D, &bios::keypad_6},
    {0x4F, &bios::keypad_1},
    {0x50, &bios::keypad_2},
    {0x51, &bios::keypad_3},
    {0x52, &bios::keypad_0},
    {0x53, &bios::keypad_period},
};
// A lookup goes by code alone, so a code listed twice would make the result ambiguous; the build
// stops instead. Codes with and without 0xE0 in the high byte count as different: 0x35 is the
// slash key and 0xE035 the keypad's divide key.
static_assert(has_no_two_codes_alike(typing_keys, fixed_keys), "two keys have the same code");

// Neither Alt key has a row in the tables; pc_key_of recognises both by these codes.
constexpr WindowsKey left_alt = 0x38;
// The same low byte as left Alt, told apart only by the 0xE0 in the high byte.
constexpr WindowsKey right_alt = 0xE038;

// Looks the code up in both tables and passes along whether it is an Alt key, since the tables
// cannot tell that.
PcKey pc_key_of(WindowsKey key) {
    return pc_key_in(key, typing_keys, fixed_keys, key == left_alt || key == right_alt);
}

}  // namespace

std::optional<pc::Keystroke> Keyboard::key_down(WindowsKey key, Held held) {
    return keyboard_.key_down(pc_key_of(key), held);
}

std::optional<pc::Keystroke> Keyboard::character(char32_t character) {
    return keyboard_.text_input(character);
}

// The release needs the same translation as the press, including the Alt mark that pc_key_of adds.
std::optional<pc::Keystroke> Keyboard::key_up(WindowsKey key) {
    return keyboard_.key_up(pc_key_of(key));
}

bool Keyboard::prints_the_screen(WindowsKey key, Held held) {
    // The host:: is needed: the bare name would find this member function, which takes a
    // WindowsKey and not a PC key.
    return host::prints_the_screen(pc_key_of(key), held);
}

}  // namespace host::win32
