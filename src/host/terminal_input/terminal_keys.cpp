#include "host/terminal_input/terminal_keys.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "host/keys/bios_keys.hpp"
#include "host/keys/cp437.hpp"

namespace host {
namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t escape = 0x1B;

// The Ctrl bytes a terminal sends for keys of the typing area; alone and with Shift they send
// their US characters. Ctrl+H, Ctrl+I, Ctrl+J, Ctrl+M and Ctrl+[ send the bytes of Backspace,
// Tab, Ctrl+Enter, Enter and Esc, so they belong to those keys.
struct CtrlByte {
    char key;
    char byte;
};

constexpr CtrlByte typing_key_ctrl_bytes[] = {
    {'2', '\0'},   {'6', '\x1E'}, {'-', '\x1F'},  {'q', '\x11'}, {'w', '\x17'}, {'e', '\x05'},
    {'r', '\x12'}, {'t', '\x14'}, {'y', '\x19'},  {'u', '\x15'}, {'o', '\x0F'}, {'p', '\x10'},
    {']', '\x1D'}, {'a', '\x01'}, {'s', '\x13'},  {'d', '\x04'}, {'f', '\x06'}, {'g', '\x07'},
    {'k', '\x0B'}, {'l', '\x0C'}, {'\\', '\x1C'}, {'z', '\x1A'}, {'x', '\x18'}, {'c', '\x03'},
    {'v', '\x16'}, {'b', '\x02'}, {'n', '\x0E'},
};

// The characters a typing key types alone and with Shift; Space types a space with both.
constexpr std::array<char, 2> characters_of(const bios::TypingKey& key) {
    return {key.character, key.shifted};
}

// The keystrokes of an ASCII byte: alone, and after ESC as the Alt prefix.
struct AsciiKeystrokes {
    bios::Form alone;
    bios::Form with_alt;
};

// A byte a terminal sends for a key outside the typing area.
struct NamedKeyByte {
    std::uint8_t byte;
    AsciiKeystrokes keystrokes;
};

constexpr NamedKeyByte named_key_bytes[] = {
    {escape, {bios::escape.plain, bios::escape.alt}},
    {0x7F, {bios::backspace.plain, bios::backspace.alt}},  // DEL, which most terminals send
    {'\b', {bios::backspace.plain, bios::backspace.alt}},
    {'\t', {bios::tab.plain, bios::tab.alt}},
    {'\r', {bios::enter.plain, bios::enter.alt}},
    {'\n', {bios::enter.ctrl, bios::enter.alt}},
};

constexpr bool is_each_ascii_byte_sent_once() {
    std::array<int, 0x80> count{};
    for (const bios::TypingKey& key : bios::typing_keys) {
        ++count[static_cast<std::uint8_t>(key.character)];
        if (key.shifted != key.character) {
            ++count[static_cast<std::uint8_t>(key.shifted)];
        }
    }
    for (const CtrlByte& ctrl : typing_key_ctrl_bytes) {
        ++count[static_cast<std::uint8_t>(ctrl.byte)];
    }
    for (const NamedKeyByte& named : named_key_bytes) {
        ++count[named.byte];
    }
    return std::ranges::all_of(count, [](int n) { return n == 1; });
}
static_assert(is_each_ascii_byte_sent_once());

consteval std::array<AsciiKeystrokes, 0x80> tabulate_ascii_keystrokes() {
    std::array<AsciiKeystrokes, 0x80> table{};
    const auto set_typed = [&table](const bios::TypingKey& key, char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        table[byte] = {pc::Keystroke::of(key.scan_code, byte), key.alt};
    };
    for (const bios::TypingKey& key : bios::typing_keys) {
        for (const char c : characters_of(key)) {
            set_typed(key, c);
        }
    }
    for (const CtrlByte& ctrl : typing_key_ctrl_bytes) {
        set_typed(bios::typing_key(ctrl.key), ctrl.byte);
    }
    for (const NamedKeyByte& named : named_key_bytes) {
        table[named.byte] = named.keystrokes;
    }
    return table;
}

constexpr std::array<AsciiKeystrokes, 0x80> ascii_keystrokes = tabulate_ascii_keystrokes();

// Shift+Tab, which terminals send as a key of its own; with more modifiers it is Tab's.
constexpr bios::KeyForms back_tab{bios::tab.shift, bios::tab.shift, bios::tab.ctrl, bios::tab.alt};

// A key of a sequence table: the final byte, the key number or the key code that names it.
struct SequenceKey {
    std::uint32_t id;
    bios::KeyForms key;
};

// ESC [ final, ESC O final and, with a modifier, ESC [ 1 ; modifier final.
constexpr SequenceKey final_byte_keys[] = {
    {'A', bios::up},   {'B', bios::down}, {'C', bios::right}, {'D', bios::left},
    {'H', bios::home}, {'F', bios::end},  {'P', bios::f1},    {'Q', bios::f2},
    {'R', bios::f3},   {'S', bios::f4},   {'Z', back_tab},
};

// ESC [ number ~ and, with a modifier, ESC [ number ; modifier ~.
constexpr SequenceKey numbered_keys[] = {
    {1, bios::home},      {2, bios::insert}, {3, bios::del},  {4, bios::end},  {5, bios::page_up},
    {6, bios::page_down}, {7, bios::home},   {8, bios::end},  {11, bios::f1},  {12, bios::f2},
    {13, bios::f3},       {14, bios::f4},    {15, bios::f5},  {17, bios::f6},  {18, bios::f7},
    {19, bios::f8},       {20, bios::f9},    {21, bios::f10}, {23, bios::f11}, {24, bios::f12},
};

// The Linux console's ESC [ [ final.
constexpr SequenceKey linux_console_keys[] = {
    {'A', bios::f1}, {'B', bios::f2}, {'C', bios::f3}, {'D', bios::f4}, {'E', bios::f5},
};

// Kitty's ESC [ code u for the keys whose legacy bytes are control bytes: the code is that byte.
constexpr SequenceKey kitty_control_keys[] = {
    {escape, bios::escape},
    {'\r', bios::enter},
    {'\t', bios::tab},
    {0x7F, bios::backspace},
};

// The keys of kitty's ESC [ code u whose code is ASCII: the control keys, and the typing keys by
// either character they type. Their Ctrl forms are the PC's, so Ctrl+I is no Tab here.
consteval std::array<bios::KeyForms, 0x80> tabulate_kitty_keys() {
    std::array<bios::KeyForms, 0x80> table{};
    for (const bios::TypingKey& key : bios::typing_keys) {
        const auto shifted = static_cast<std::uint8_t>(key.shifted);
        for (const char c : characters_of(key)) {
            const auto character = static_cast<std::uint8_t>(c);
            table[character] = {pc::Keystroke::of(key.scan_code, character),
                                pc::Keystroke::of(key.scan_code, shifted), key.ctrl, key.alt};
        }
    }
    for (const SequenceKey& control : kitty_control_keys) {
        table[control.id] = control.key;
    }
    return table;
}

constexpr std::array<bios::KeyForms, 0x80> kitty_keys = tabulate_kitty_keys();

// The final byte of kitty's key sequences, the only ones with alternate key codes.
constexpr std::uint8_t kitty_final = 'u';

std::optional<bios::KeyForms> find_key(std::span<const SequenceKey> table, std::uint32_t id) {
    const auto row = std::ranges::find(table, id, &SequenceKey::id);
    if (row == table.end()) {
        return std::nullopt;
    }
    return row->key;
}

// The keypad's keys, which kitty names by codes of its own from KP_0 on.
constexpr std::uint32_t kitty_keypad_0 = 57399;
constexpr std::array<bios::KeyForms, 16> kitty_keypad_keys = {
    bios::keypad_0,        bios::keypad_1,     bios::keypad_2,      bios::keypad_3,
    bios::keypad_4,        bios::keypad_5,     bios::keypad_6,      bios::keypad_7,
    bios::keypad_8,        bios::keypad_9,     bios::keypad_period, bios::keypad_divide,
    bios::keypad_multiply, bios::keypad_minus, bios::keypad_plus,   bios::keypad_enter,
};

// Kitty's key codes are Unicode code points, those of its own keys in the Private Use Area: a code
// beyond ASCII but the keypad's, such as a letter of another alphabet or F13, has no PC keystroke.
std::optional<bios::KeyForms> find_kitty_key(std::uint32_t code) {
    if (code < kitty_keys.size()) {
        return kitty_keys[code];
    }
    if (code >= kitty_keypad_0 && code - kitty_keypad_0 < kitty_keypad_keys.size()) {
        return kitty_keypad_keys[code - kitty_keypad_0];
    }
    return std::nullopt;
}

// The key a control sequence names by its final byte, its key number or its key code.
std::optional<bios::KeyForms> key_of(std::uint8_t final_byte, std::uint32_t key,
                                     bool has_alternate_keys) {
    if (final_byte == kitty_final) {
        return find_kitty_key(key);
    }
    if (has_alternate_keys) {
        return std::nullopt;
    }
    if (final_byte == '~') {
        return find_key(numbered_keys, key);
    }
    return key <= 1 ? find_key(final_byte_keys, final_byte) : std::nullopt;
}

// Modifier bits as the xterm and kitty modifier parameters hold them, less one; kitty adds the
// state of Caps Lock and Num Lock.
enum Modifier : std::uint8_t { shift = 1, alt = 2, ctrl = 4, caps_lock = 64, num_lock = 128 };

// The Shift, Alt and Ctrl of a modifier parameter, whatever the lock keys' state; none for Meta,
// Super or Hyper, which the PC keyboard lacks.
std::optional<std::uint8_t> modifiers_of(std::uint16_t parameter) {
    if (parameter <= 1) {
        return 0;  // absent, empty or unmodified
    }
    const unsigned held = (parameter - 1U) & ~unsigned{caps_lock | num_lock};
    if (held > (shift | alt | ctrl)) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(held);
}

// Whether kitty's event type is a press (1, or none given) or a repeat (2), which the PC's
// typematic repeat also delivers as keystrokes; a release (3) delivers none.
constexpr bool is_press_or_repeat(std::uint16_t event_type) {
    return event_type <= 2;
}

// With several modifiers held the PC takes Alt before Ctrl before Shift.
std::optional<pc::Keystroke> keystroke_of(std::optional<bios::KeyForms> key,
                                          std::uint16_t modifier_parameter, bool is_alt_prefixed) {
    const std::optional<std::uint8_t> modifiers = modifiers_of(modifier_parameter);
    if (!key || !modifiers) {
        return std::nullopt;
    }
    const std::uint8_t held = *modifiers | (is_alt_prefixed ? alt : 0);
    if (held & alt) {
        return key->alt;
    }
    if (held & ctrl) {
        return key->ctrl;
    }
    // Num Lock swaps the keypad's digit and cursor forms, as Shift does.
    const bool is_num_locked =
        key->follows_num_lock && modifier_parameter > 1 && ((modifier_parameter - 1U) & num_lock);
    return ((held & shift) != 0) != is_num_locked ? key->shift : key->plain;
}

// The final bytes of control sequences, 40h to 7Eh, which also end the Linux console's keys.
constexpr bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// Modifier parameters beyond this saturate: no modifier parameter is as long.
constexpr std::uint16_t modifier_parameter(std::uint32_t value) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF));
}

// Whether a control sequence is one a key sends: no private marker, no intermediate, a key and
// its modifiers at most, and at most the key's alternate codes and the event type after colons.
bool is_key_sequence(const ControlSequence& sequence) {
    constexpr std::size_t max_parameters = 2;
    constexpr std::array<std::size_t, max_parameters> max_fields{3, 2};
    return sequence.private_marker == 0 && sequence.intermediate_count == 0 &&
           !sequence.is_malformed && sequence.parameter_count <= max_parameters &&
           sequence.field_count(0) <= max_fields[0] && sequence.field_count(1) <= max_fields[1];
}

}  // namespace

std::optional<pc::Keystroke> TerminalKeyDecoder::feed(std::uint8_t byte) {
    const std::optional<Token> token = tokenizer_.feed(byte);
    hold_unfinished_string();
    return first_of(token ? decode(*token) : std::nullopt);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::time_out() {
    const std::optional<Token> lone_escape = tokenizer_.time_out();
    hold_unfinished_string();
    // ESC ESC makes Alt+Esc only if nothing came between the two and the time-out.
    const bool is_alt_prefixed = is_alt_prefixed_ && stage_ == Stage::ground && lone_escape &&
                                 !lone_escape->follows_cut_short;
    reset();
    if (!lone_escape) {
        return first_of(std::nullopt);
    }
    return first_of(is_alt_prefixed ? bios::escape.alt : bios::escape.plain);
}

// Replies end their strings; ESC P, ESC ] and the like that nothing ends were typed, with the keys
// after them, so that Alt+Shift+P takes no keys typed next.
void TerminalKeyDecoder::hold_unfinished_string() {
    const std::optional<UnfinishedString> string = tokenizer_.take_unfinished_string();
    if (!string || string->text.is_overlong || string->text.size + 2 > most_held) {
        return;
    }
    if (const auto alt_key = decode_escape_sequence(string->introducer, false)) {
        held_.push(*alt_key);
    }
    for (const char c : string->text.view()) {
        if (const auto keystroke = decode_character(static_cast<std::uint8_t>(c))) {
            held_.push(*keystroke);
        }
    }
}

std::optional<pc::Keystroke> TerminalKeyDecoder::first_of(std::optional<pc::Keystroke> keystroke) {
    if (held_.is_empty()) {
        return keystroke;
    }
    if (keystroke) {
        held_.push(*keystroke);
    }
    return held_.pop();
}

// A token ends what the decoder waited for: it completes the Linux console's key or the UTF-8
// character, or it drops them and is decoded alone.
std::optional<pc::Keystroke> TerminalKeyDecoder::decode(const Token& token) {
    const bool is_alt_prefixed = std::exchange(is_alt_prefixed_, false) && !token.follows_cut_short;
    const Stage stage = std::exchange(stage_, Stage::ground);
    const bool is_character = token.kind == TokenKind::character;
    if (!is_character || token.byte < ascii_keystrokes.size()) {
        character_.reset();  // a character beyond ASCII ends at anything but its own bytes
    }
    if (stage == Stage::linux_function_key && is_character && is_final(token.byte)) {
        return decode_linux_function_key(token.byte, is_alt_prefixed);
    }
    return decode_alone(token, is_alt_prefixed && stage == Stage::ground);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::decode_alone(const Token& token,
                                                              bool is_alt_prefixed) {
    switch (token.kind) {
        case TokenKind::character:
            return decode_character(token.byte);
        case TokenKind::escape:
            // ESC ESC ESC drops the first two: a third ESC is no key of the PC.
            return is_alt_prefixed ? std::nullopt : decode_escape();
        case TokenKind::escape_sequence:
            return decode_escape_sequence(token.byte, is_alt_prefixed);
        case TokenKind::control_sequence:
        case TokenKind::single_shift_3:
            // ESC O is read like ESC [: terminals send the same keys with either.
            return decode_control_sequence(is_alt_prefixed);
        case TokenKind::control_string:
            // ESC P, ESC X, ESC ], ESC ^ and ESC _ open strings. A terminal sends the same bytes
            // for Alt+Shift+P, Alt+Shift+X, Alt+], Alt+Shift+6 and Alt+Shift+-, which are lost
            // where a terminator ends the string, so that a reply arriving late, such as
            // ESC _ G i=31;OK ESC \, never types text.
            break;
    }
    return std::nullopt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::decode_character(std::uint8_t byte) {
    if (byte < ascii_keystrokes.size()) {
        return ascii_keystrokes[byte].alone;
    }
    const std::optional<char32_t> code_point = character_.feed(byte);
    // Surrogates and code points beyond Unicode are not in the code page either.
    const std::optional<std::uint8_t> code =
        code_point ? cp437_from_unicode(*code_point) : std::nullopt;
    if (!code) {
        return std::nullopt;
    }
    return pc::Keystroke::of(0, *code);
}

// An ESC followed at once by another: Alt applies to what the second starts.
std::optional<pc::Keystroke> TerminalKeyDecoder::decode_escape() {
    is_alt_prefixed_ = true;
    return std::nullopt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::decode_escape_sequence(std::uint8_t byte,
                                                                        bool is_alt_prefixed) {
    if (is_alt_prefixed) {
        return decode_character(byte);  // ESC ESC x: the Alt prefix has nothing to apply to
    }
    if (byte >= ascii_keystrokes.size()) {
        // Alt with a character beyond ASCII has no keystroke; the character's continuation bytes
        // that follow are dropped as strays.
        return std::nullopt;
    }
    return ascii_keystrokes[byte].with_alt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::decode_control_sequence(bool is_alt_prefixed) {
    const ControlSequence& sequence = tokenizer_.control_sequence();
    if (!is_key_sequence(sequence)) {
        return std::nullopt;
    }
    if (sequence.final_byte == '[' && sequence.parameter_count == 0) {
        stage_ = Stage::linux_function_key;
        is_alt_prefixed_ = is_alt_prefixed;
        return std::nullopt;
    }
    const std::uint16_t event_type =
        modifier_parameter(sequence.field_count(1) > 1 ? sequence.parameters[1].fields[1] : 0);
    if (!is_press_or_repeat(event_type)) {
        return std::nullopt;
    }
    const bool has_alternate_keys = sequence.field_count(0) > 1;
    return keystroke_of(key_of(sequence.final_byte, sequence.value(0), has_alternate_keys),
                        modifier_parameter(sequence.value(1)), is_alt_prefixed);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::decode_linux_function_key(std::uint8_t final_byte,
                                                                           bool is_alt_prefixed) {
    return keystroke_of(find_key(linux_console_keys, final_byte), 0, is_alt_prefixed);
}

void TerminalKeyDecoder::reset() {
    stage_ = Stage::ground;
    is_alt_prefixed_ = false;
    character_.reset();
}

}  // namespace host
