#include "host/terminal_picture/capabilities.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace host {
namespace {

// The private marker of the replies read here: ESC [ ? ...
constexpr std::uint8_t reply_marker = '?';
// The device attributes reply, ESC [ ? class ; attribute ... c, and the attribute of sixel
// graphics.
constexpr std::uint8_t device_attributes_final = 'c';
constexpr std::uint16_t sixel_attribute = 4;
// The secondary device attributes reply, ESC [ > type ; version ; ... c, and VTE's type.
constexpr std::uint8_t secondary_attributes_marker = '>';
constexpr std::uint16_t vte_type = 65;
// The cursor position report, ESC [ row ; column R, of the probe written from the tenth column:
// after its character of two UTF-8 bytes, the column after one cell or after two.
constexpr std::uint8_t cursor_position_final = 'R';
constexpr std::uint16_t column_after_utf8 = 11;
constexpr std::uint16_t column_after_single_bytes = 12;
// The mode report, ESC [ ? mode ; state $ y, and the states of a mode the terminal can switch: set
// and reset (0 is a mode it does not know, 3 and 4 one fixed on or off).
constexpr std::uint8_t mode_report_intermediate = '$';
constexpr std::uint8_t mode_report_final = 'y';
constexpr std::uint16_t synchronized_output_mode = 2026;
constexpr std::uint16_t mode_set = 1;
constexpr std::uint16_t mode_reset = 2;
// The kitty keyboard protocol's report of the flags in force, ESC [ ? flags u.
constexpr std::uint8_t keyboard_flags_final = 'u';
// The message of a kitty graphics reply that the query succeeded.
constexpr std::string_view kitty_success = "OK";
// The introducers of the strings read here: ESC _ (kitty graphics replies) and ESC P (device
// control strings: the DECRQSS and XTVERSION replies).
constexpr std::uint8_t application_command_introducer = '_';
constexpr std::uint8_t device_control_introducer = 'P';
// A valid DECRQSS reply, 1 $ r setting, and the setting's end for SGR.
constexpr std::string_view setting_report = "1$r";
constexpr std::string_view sgr_final = "m";
// The XTVERSION reply, > | name and version, and the names of terminals that keep 24-bit colours
// and read none back: tmux keeps them in its cells and converts them for the terminal it is in.
constexpr std::string_view version_report = ">|";
constexpr std::array<std::string_view, 1> direct_colour_terminals = {"tmux "};
// kitty's name in that reply, kitty(version).
constexpr std::array<std::string_view, 1> frame_editing_terminals = {"kitty("};
// The names of terminals that draw block and sextant characters themselves.
constexpr std::array<std::string_view, 2> sextant_drawing_terminals = {"kitty(", "foot("};

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number `digits` spell, if they are digits only and it fits.
constexpr std::optional<std::uint32_t> parse_number(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// A kitty graphics command or reply as the text of its application command: G keys ; payload,
// the keys written as key=value,key=value.
struct KittyCommand {
    std::string_view keys;
    std::string_view payload;
};

constexpr std::optional<KittyCommand> kitty_command(std::string_view text) {
    if (!text.starts_with('G')) {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) {
        return KittyCommand{text, {}};
    }
    return KittyCommand{text.substr(0, semicolon), text.substr(semicolon + 1)};
}

// The image id, key i, of a kitty graphics command.
constexpr std::optional<std::uint32_t> image_id(const KittyCommand& command) {
    for (std::string_view keys = command.keys; !keys.empty();) {
        const std::string_view pair = keys.substr(0, keys.find(','));
        if (pair.starts_with("i=")) {
            return parse_number(pair.substr(2));
        }
        keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
    }
    return std::nullopt;
}

// The image id of the kitty graphics query, read from the query so that it is written once.
constexpr std::optional<std::uint32_t> kitty_query_id = [] {
    constexpr std::string_view introducer = "\x1B_";
    const std::string_view text = capability_query.substr(
        introducer.size(), capability_query.find("\x1B\\") - introducer.size());
    const std::optional<KittyCommand> command = kitty_command(text);
    return command ? image_id(*command) : std::nullopt;
}();
static_assert(kitty_query_id.has_value());

bool is_kitty_query_success(std::string_view text) {
    const std::optional<KittyCommand> command = kitty_command(text);
    return command && image_id(*command) == kitty_query_id && command->payload == kitty_success;
}

// A reply's parameters: those of a control sequence with no sub-parameter, which saturate at
// 65535 as no reply of ours has a larger number.
struct ReplyParameters {
    std::array<std::uint16_t, ControlSequence::max_parameters> values{};
    std::size_t count = 0;

    explicit ReplyParameters(const ControlSequence& sequence)
        : count(std::min(sequence.parameter_count, ControlSequence::max_parameters)) {
        for (std::size_t i = 0; i < count; ++i) {
            values[i] =
                static_cast<std::uint16_t>(std::min<std::uint32_t>(sequence.value(i), 0xFFFF));
        }
    }

    std::span<const std::uint16_t> view() const { return std::span(values).first(count); }
};

// The device attributes give the device class first, then its attributes; VT132's class is 4, so
// only the attributes tell sixel graphics.
bool has_sixel_attribute(std::span<const std::uint16_t> parameters) {
    if (parameters.size() < 2) {
        return false;
    }
    const std::span<const std::uint16_t> attributes = parameters.subspan(1);
    return std::ranges::find(attributes, sixel_attribute) != attributes.end();
}

// What the cursor's column after the probe's character tells of the characters decoded.
Decoding decoding_of(std::span<const std::uint16_t> position) {
    if (position.size() != 2) {
        return Decoding::unknown;
    }
    switch (position[1]) {
        case column_after_utf8:
            return Decoding::utf8;
        case column_after_single_bytes:
            return Decoding::single_bytes;
        default:
            return Decoding::unknown;
    }
}

// The SGR parameters read back, separated by ; or by : within one, as numbers; empty ones (the
// colour space of 48:2::r:g:b) left out.
std::vector<std::uint32_t> sgr_numbers(std::string_view parameters) {
    std::vector<std::uint32_t> numbers;
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find_first_of(";:"), parameters.size());
        if (const std::optional<std::uint32_t> number = parse_number(parameters.substr(0, end))) {
            numbers.push_back(*number);
        }
        parameters.remove_prefix(std::min(parameters.size(), end + 1));
    }
    return numbers;
}

// Whether a DECRQSS reply is the SGR of the query with its 24-bit background in it, in either
// form: 48;2;1;2;3 or 48:2::1:2:3.
bool is_direct_colour_read_back(std::string_view text) {
    if (!text.starts_with(setting_report) || !text.ends_with(sgr_final)) {
        return false;
    }
    text.remove_prefix(setting_report.size());
    text.remove_suffix(sgr_final.size());
    constexpr std::array<std::uint32_t, 5> set_background = {48, 2, 1, 2, 3};
    const std::vector<std::uint32_t> numbers = sgr_numbers(text);
    return !std::ranges::search(numbers, set_background).empty();
}

// Whether `text` is an XTVERSION reply that names one of `names`.
bool names_one_of(std::string_view text, std::span<const std::string_view> names) {
    if (!text.starts_with(version_report)) {
        return false;
    }
    text.remove_prefix(version_report.size());
    return std::ranges::any_of(names,
                               [&](std::string_view name) { return text.starts_with(name); });
}

}  // namespace

void ReplyParser::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (is_complete()) {
            return;
        }
        const std::optional<Token> token = tokenizer_.feed(byte);
        if (!token) {
            continue;
        }
        if (token->kind == TokenKind::control_sequence) {
            read_control_sequence(tokenizer_.control_sequence());
        } else if (token->kind == TokenKind::control_string) {
            read_control_string(token->byte, tokenizer_.control_string());
        }
    }
}

void ReplyParser::read_control_sequence(const ControlSequence& sequence) {
    // No reply has sub-parameters or two intermediates.
    if (sequence.is_malformed || sequence.has_sub_parameters || sequence.intermediate_count > 1) {
        return;
    }
    const ReplyParameters reply(sequence);
    const std::span<const std::uint16_t> parameters = reply.view();
    const std::uint8_t final_byte = sequence.final_byte;
    if (sequence.private_marker == secondary_attributes_marker) {
        capabilities_.draws_sextants |= final_byte == device_attributes_final &&
                                        sequence.intermediate == 0 && !parameters.empty() &&
                                        parameters[0] == vte_type;
        return;
    }
    if (sequence.private_marker == 0) {
        if (final_byte == cursor_position_final && sequence.intermediate == 0) {
            capabilities_.decoding = decoding_of(parameters);
        }
        return;
    }
    if (sequence.private_marker != reply_marker) {
        return;
    }
    if (final_byte == device_attributes_final && sequence.intermediate == 0) {
        capabilities_.sixel = has_sixel_attribute(parameters);
        capabilities_.answered = true;
    } else if (final_byte == mode_report_final &&
               sequence.intermediate == mode_report_intermediate && parameters.size() == 2 &&
               parameters[0] == synchronized_output_mode) {
        capabilities_.synchronized_output =
            parameters[1] == mode_set || parameters[1] == mode_reset;
    } else if (final_byte == keyboard_flags_final && sequence.intermediate == 0 &&
               parameters.size() == 1) {
        capabilities_.kitty_keyboard = true;
    }
}

void ReplyParser::read_control_string(std::uint8_t introducer, const ControlString& string) {
    if (string.is_overlong) {
        return;
    }
    const std::string_view text = string.view();
    if (introducer == application_command_introducer) {
        capabilities_.kitty_graphics |= is_kitty_query_success(text);
    } else if (introducer == device_control_introducer) {
        capabilities_.direct_colour |=
            is_direct_colour_read_back(text) || names_one_of(text, direct_colour_terminals);
        capabilities_.kitty_frame_edits |= names_one_of(text, frame_editing_terminals);
        capabilities_.draws_sextants |= names_one_of(text, sextant_drawing_terminals);
    }
}

}  // namespace host
