#include "host/console/terminal_keys.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "host/cp437.hpp"

namespace host {
namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t escape = 0x1B;

// A key of the US keyboard's typing area: its scan code, the ASCII bytes a terminal sends for it
// (alone, with Shift, with Ctrl) and the keystroke word the PC gives for it with Alt.
struct TypingKey {
    std::uint8_t scan_code;
    std::string_view bytes;
    std::uint16_t alt;
};

// Ctrl+H, Ctrl+I, Ctrl+J, Ctrl+M and Ctrl+[ send the bytes of Backspace, Tab, Ctrl+Enter, Enter
// and Esc, so they belong to those keys.
constexpr TypingKey typing_keys[] = {
    {0x01, "\x1B"sv, 0x0100},  // Esc
    {0x02, "1!"sv, 0x7800},      {0x03, "2@\0"sv, 0x7900},
    {0x04, "3#"sv, 0x7A00},      {0x05, "4$"sv, 0x7B00},
    {0x06, "5%"sv, 0x7C00},      {0x07, "6^\x1E"sv, 0x7D00},
    {0x08, "7&"sv, 0x7E00},      {0x09, "8*"sv, 0x7F00},
    {0x0A, "9("sv, 0x8000},      {0x0B, "0)"sv, 0x8100},
    {0x0C, "-_\x1F"sv, 0x8200},  {0x0D, "=+"sv, 0x8300},
    {0x0E, "\x7F\b"sv, 0x0E00},  // Backspace
    {0x0F, "\t"sv, 0xA500},      // Tab
    {0x10, "qQ\x11"sv, 0x1000},  {0x11, "wW\x17"sv, 0x1100},
    {0x12, "eE\x05"sv, 0x1200},  {0x13, "rR\x12"sv, 0x1300},
    {0x14, "tT\x14"sv, 0x1400},  {0x15, "yY\x19"sv, 0x1500},
    {0x16, "uU\x15"sv, 0x1600},  {0x17, "iI"sv, 0x1700},
    {0x18, "oO\x0F"sv, 0x1800},  {0x19, "pP\x10"sv, 0x1900},
    {0x1A, "[{"sv, 0x1A00},      {0x1B, "]}\x1D"sv, 0x1B00},
    {0x1C, "\r\n"sv, 0x1C00},  // Enter, and Ctrl+Enter
    {0x1E, "aA\x01"sv, 0x1E00},  {0x1F, "sS\x13"sv, 0x1F00},
    {0x20, "dD\x04"sv, 0x2000},  {0x21, "fF\x06"sv, 0x2100},
    {0x22, "gG\x07"sv, 0x2200},  {0x23, "hH"sv, 0x2300},
    {0x24, "jJ"sv, 0x2400},      {0x25, "kK\x0B"sv, 0x2500},
    {0x26, "lL\x0C"sv, 0x2600},  {0x27, ";:"sv, 0x2700},
    {0x28, "'\""sv, 0x2800},     {0x29, "`~"sv, 0x2900},
    {0x2B, "\\|\x1C"sv, 0x2B00}, {0x2C, "zZ\x1A"sv, 0x2C00},
    {0x2D, "xX\x18"sv, 0x2D00},  {0x2E, "cC\x03"sv, 0x2E00},
    {0x2F, "vV\x16"sv, 0x2F00},  {0x30, "bB\x02"sv, 0x3000},
    {0x31, "nN\x0E"sv, 0x3100},  {0x32, "mM"sv, 0x3200},
    {0x33, ",<"sv, 0x3300},      {0x34, ".>"sv, 0x3400},
    {0x35, "/?"sv, 0x3500},      {0x39, " "sv, 0x3920},  // Space types a space even with Alt
};

constexpr bool is_each_ascii_byte_typed_once() {
    std::array<int, 0x80> count{};
    for (const TypingKey& key : typing_keys) {
        for (const char c : key.bytes) {
            ++count[static_cast<std::uint8_t>(c)];
        }
    }
    return std::ranges::all_of(count, [](int n) { return n == 1; });
}
static_assert(is_each_ascii_byte_typed_once());

// The keystrokes of an ASCII byte: alone, and after ESC as the Alt prefix.
struct AsciiKeystrokes {
    pc::Keystroke alone;
    pc::Keystroke with_alt;
};

constexpr std::array<AsciiKeystrokes, 0x80> ascii_keystrokes = [] {
    std::array<AsciiKeystrokes, 0x80> table{};
    for (const TypingKey& key : typing_keys) {
        for (const char c : key.bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            // The terminal's Backspace sends DEL where the PC's gives BS.
            const std::uint8_t character_code = byte == 0x7F ? '\b' : byte;
            table[byte] = {pc::Keystroke::of(key.scan_code, character_code),
                           pc::Keystroke{key.alt}};
        }
    }
    return table;
}();

// The keystroke words of a key alone, with Shift, with Ctrl and with Alt.
struct KeyForms {
    std::uint16_t alone;
    std::uint16_t shift;
    std::uint16_t ctrl;
    std::uint16_t alt;
};

// The keys terminals send as sequences; the grey cursor block has character code E0h.
namespace key {
constexpr KeyForms up{0x48E0, 0x48E0, 0x8DE0, 0x9800};
constexpr KeyForms down{0x50E0, 0x50E0, 0x91E0, 0xA000};
constexpr KeyForms left{0x4BE0, 0x4BE0, 0x73E0, 0x9B00};
constexpr KeyForms right{0x4DE0, 0x4DE0, 0x74E0, 0x9D00};
constexpr KeyForms home{0x47E0, 0x47E0, 0x77E0, 0x9700};
constexpr KeyForms end{0x4FE0, 0x4FE0, 0x75E0, 0x9F00};
constexpr KeyForms page_up{0x49E0, 0x49E0, 0x84E0, 0x9900};
constexpr KeyForms page_down{0x51E0, 0x51E0, 0x76E0, 0xA100};
constexpr KeyForms insert{0x52E0, 0x52E0, 0x92E0, 0xA200};
constexpr KeyForms del{0x53E0, 0x53E0, 0x93E0, 0xA300};
constexpr KeyForms f1{0x3B00, 0x5400, 0x5E00, 0x6800};
constexpr KeyForms f2{0x3C00, 0x5500, 0x5F00, 0x6900};
constexpr KeyForms f3{0x3D00, 0x5600, 0x6000, 0x6A00};
constexpr KeyForms f4{0x3E00, 0x5700, 0x6100, 0x6B00};
constexpr KeyForms f5{0x3F00, 0x5800, 0x6200, 0x6C00};
constexpr KeyForms f6{0x4000, 0x5900, 0x6300, 0x6D00};
constexpr KeyForms f7{0x4100, 0x5A00, 0x6400, 0x6E00};
constexpr KeyForms f8{0x4200, 0x5B00, 0x6500, 0x6F00};
constexpr KeyForms f9{0x4300, 0x5C00, 0x6600, 0x7000};
constexpr KeyForms f10{0x4400, 0x5D00, 0x6700, 0x7100};
constexpr KeyForms f11{0x8500, 0x8700, 0x8900, 0x8B00};
constexpr KeyForms f12{0x8600, 0x8800, 0x8A00, 0x8C00};
// Shift+Tab, which terminals send as a key of its own; with more modifiers it is Tab's.
constexpr KeyForms back_tab{0x0F00, 0x0F00, 0x9400, 0xA500};
}  // namespace key

// A key of a sequence table: the final byte or the key number that names it.
struct SequenceKey {
    std::uint16_t id;
    KeyForms key;
};

// ESC [ final, ESC O final and, with a modifier, ESC [ 1 ; modifier final.
constexpr SequenceKey final_byte_keys[] = {
    {'A', key::up},   {'B', key::down}, {'C', key::right},    {'D', key::left},
    {'H', key::home}, {'F', key::end},  {'P', key::f1},       {'Q', key::f2},
    {'R', key::f3},   {'S', key::f4},   {'Z', key::back_tab},
};

// ESC [ number ~ and, with a modifier, ESC [ number ; modifier ~.
constexpr SequenceKey numbered_keys[] = {
    {1, key::home},      {2, key::insert}, {3, key::del},  {4, key::end},  {5, key::page_up},
    {6, key::page_down}, {7, key::home},   {8, key::end},  {11, key::f1},  {12, key::f2},
    {13, key::f3},       {14, key::f4},    {15, key::f5},  {17, key::f6},  {18, key::f7},
    {19, key::f8},       {20, key::f9},    {21, key::f10}, {23, key::f11}, {24, key::f12},
};

// The Linux console's ESC [ [ final.
constexpr SequenceKey linux_console_keys[] = {
    {'A', key::f1}, {'B', key::f2}, {'C', key::f3}, {'D', key::f4}, {'E', key::f5},
};

std::optional<KeyForms> find_key(std::span<const SequenceKey> table, std::uint16_t id) {
    const auto row = std::ranges::find(table, id, &SequenceKey::id);
    if (row == table.end()) {
        return std::nullopt;
    }
    return row->key;
}

// Modifier bits as the xterm modifier parameter holds them, less one.
enum Modifier : std::uint8_t { shift = 1, alt = 2, ctrl = 4 };

// The modifiers of an xterm modifier parameter; none for Meta, which the PC keyboard lacks.
std::optional<std::uint8_t> modifiers_of(std::uint16_t parameter) {
    if (parameter <= 1) {
        return 0;  // absent, empty or unmodified
    }
    if (parameter <= 8) {
        return static_cast<std::uint8_t>(parameter - 1);
    }
    return std::nullopt;
}

// With several modifiers held the PC takes Alt before Ctrl before Shift.
std::optional<pc::Keystroke> keystroke_of(std::optional<KeyForms> key,
                                          std::uint16_t modifier_parameter, bool is_alt_prefixed) {
    const std::optional<std::uint8_t> modifiers = modifiers_of(modifier_parameter);
    if (!key || !modifiers) {
        return std::nullopt;
    }
    const std::uint8_t held = *modifiers | (is_alt_prefixed ? alt : 0);
    const std::uint16_t word = held & alt     ? key->alt
                               : held & ctrl  ? key->ctrl
                               : held & shift ? key->shift
                                              : key->alone;
    return pc::Keystroke{word};
}

// Control sequence bytes: parameters 30h to 3Fh, intermediates 20h to 2Fh, a final 40h to 7Eh.
constexpr bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}
constexpr bool is_parameter_or_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// A UTF-8 lead byte of a multi-byte character: the bits that mark it, the continuation bytes
// that follow and the smallest code point that needs them (anything smaller is overlong).
struct Utf8Lead {
    std::uint8_t mask;
    std::uint8_t marker;
    std::size_t continuation_bytes;
    char32_t minimum;
};

constexpr Utf8Lead utf8_leads[] = {
    {0xE0, 0xC0, 1, 0x80},
    {0xF0, 0xE0, 2, 0x800},
    {0xF8, 0xF0, 3, 0x10000},
};

constexpr bool is_utf8_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::optional<pc::Keystroke> TerminalKeyDecoder::feed(std::uint8_t byte) {
    switch (stage_) {
        case Stage::escape:
            return feed_escape(byte);
        case Stage::control_sequence:
            return feed_control_sequence(byte);
        case Stage::linux_function_key:
            return feed_linux_function_key(byte);
        case Stage::utf8_character:
            return feed_utf8_character(byte);
        case Stage::ground:
            break;
    }
    return feed_ground(byte);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::time_out() {
    const bool is_escape_pending = stage_ == Stage::escape;
    const bool is_alt_prefixed = is_alt_prefixed_;
    reset();
    if (!is_escape_pending) {
        return std::nullopt;
    }
    const AsciiKeystrokes& esc = ascii_keystrokes[escape];
    return is_alt_prefixed ? esc.with_alt : esc.alone;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::feed_ground(std::uint8_t byte) {
    if (byte == escape) {
        stage_ = Stage::escape;
        return std::nullopt;
    }
    if (byte < ascii_keystrokes.size()) {
        return ascii_keystrokes[byte].alone;
    }
    start_utf8_character(byte);
    return std::nullopt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::feed_escape(std::uint8_t byte) {
    if (byte == '[' || byte == 'O') {
        // ESC O is read like ESC [: terminals send the same keys with either.
        stage_ = Stage::control_sequence;
        sequence_ = {};
        return std::nullopt;
    }
    if (is_alt_prefixed_) {
        return abandon_and_decode(byte);
    }
    if (byte == escape) {
        is_alt_prefixed_ = true;
        return std::nullopt;
    }
    reset();
    if (byte >= ascii_keystrokes.size()) {
        // Alt with a character beyond ASCII has no keystroke; the character's continuation bytes
        // that follow are dropped as strays.
        return std::nullopt;
    }
    return ascii_keystrokes[byte].with_alt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::feed_control_sequence(std::uint8_t byte) {
    if (is_digit(byte)) {
        sequence_.add_digit(static_cast<std::uint8_t>(byte - '0'));
    } else if (byte == ';') {
        sequence_.start_next_parameter();
    } else if (is_parameter_or_intermediate(byte)) {
        sequence_.is_unsupported = true;
    } else if (is_final(byte)) {
        return end_control_sequence(byte);
    } else {
        return abandon_and_decode(byte);
    }
    return std::nullopt;
}

std::optional<pc::Keystroke> TerminalKeyDecoder::end_control_sequence(std::uint8_t final_byte) {
    const ControlSequence sequence = sequence_;
    if (final_byte == '[' && sequence.parameter_count == 0 && !sequence.is_unsupported) {
        stage_ = Stage::linux_function_key;
        return std::nullopt;
    }
    const bool is_alt_prefixed = is_alt_prefixed_;
    reset();
    if (sequence.is_unsupported) {
        return std::nullopt;
    }
    const std::uint16_t number = sequence.parameters[0];
    const std::optional<KeyForms> key = final_byte == '~' ? find_key(numbered_keys, number)
                                        : number <= 1     ? find_key(final_byte_keys, final_byte)
                                                          : std::nullopt;
    return keystroke_of(key, sequence.parameters[1], is_alt_prefixed);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::feed_linux_function_key(std::uint8_t byte) {
    if (!is_final(byte)) {
        return abandon_and_decode(byte);
    }
    const bool is_alt_prefixed = is_alt_prefixed_;
    reset();
    return keystroke_of(find_key(linux_console_keys, byte), 0, is_alt_prefixed);
}

void TerminalKeyDecoder::start_utf8_character(std::uint8_t lead_byte) {
    const auto lead = std::ranges::find_if(utf8_leads, [lead_byte](const Utf8Lead& form) {
        return (lead_byte & form.mask) == form.marker;
    });
    if (lead == std::end(utf8_leads)) {
        return;  // a stray continuation byte or no lead byte of UTF-8
    }
    stage_ = Stage::utf8_character;
    character_ = {static_cast<char32_t>(lead_byte & ~lead->mask), lead->minimum,
                  lead->continuation_bytes};
}

std::optional<pc::Keystroke> TerminalKeyDecoder::feed_utf8_character(std::uint8_t byte) {
    if (!is_utf8_continuation(byte)) {
        return abandon_and_decode(byte);
    }
    character_.code_point = character_.code_point << 6 | (byte & 0x3F);
    if (--character_.continuation_bytes_left > 0) {
        return std::nullopt;
    }
    reset();
    if (character_.code_point < character_.minimum) {
        return std::nullopt;
    }
    // Surrogates and code points beyond Unicode are not in the code page either.
    const std::optional<std::uint8_t> code = cp437_from_unicode(character_.code_point);
    if (!code) {
        return std::nullopt;
    }
    return pc::Keystroke::of(0, *code);
}

std::optional<pc::Keystroke> TerminalKeyDecoder::abandon_and_decode(std::uint8_t byte) {
    reset();
    return feed_ground(byte);
}

void TerminalKeyDecoder::reset() {
    stage_ = Stage::ground;
    is_alt_prefixed_ = false;
}

void TerminalKeyDecoder::ControlSequence::add_digit(std::uint8_t digit) {
    parameter_count = std::max<std::size_t>(parameter_count, 1);
    std::uint16_t& value = parameters[parameter_count - 1];
    // A long run of digits saturates: no key has such a number.
    value = static_cast<std::uint16_t>(
        std::min<unsigned>(value * 10U + digit, std::numeric_limits<std::uint16_t>::max()));
}

void TerminalKeyDecoder::ControlSequence::start_next_parameter() {
    parameter_count = std::max<std::size_t>(parameter_count, 1);  // the first may be empty
    if (parameter_count == max_parameters) {
        is_unsupported = true;
        return;
    }
    ++parameter_count;
}

}  // namespace host
