#include "host/terminal/capabilities.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace host {
namespace {

constexpr std::uint8_t escape = 0x1B;

// The private marker of the replies read here: ESC [ ? ...
constexpr std::uint8_t reply_marker = '?';
// The device attributes reply, ESC [ ? class ; attribute ... c, and the attribute of sixel
// graphics.
constexpr std::uint8_t device_attributes_final = 'c';
constexpr std::uint16_t sixel_attribute = 4;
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

// Control sequence bytes: parameters 30h to 3Fh, intermediates 20h to 2Fh, a final 40h to 7Eh.
constexpr bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}
constexpr bool is_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
constexpr bool is_parameter_or_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool is_private_marker(std::uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}
constexpr bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// The number `digits` spell, if they are digits only and it fits.
constexpr std::optional<std::uint32_t> parse_number(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(static_cast<std::uint8_t>(c))) {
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

// The device attributes give the device class first, then its attributes; VT132's class is 4, so
// only the attributes tell sixel graphics.
bool has_sixel_attribute(std::span<const std::uint16_t> parameters) {
    if (parameters.size() < 2) {
        return false;
    }
    const std::span<const std::uint16_t> attributes = parameters.subspan(1);
    return std::ranges::find(attributes, sixel_attribute) != attributes.end();
}

}  // namespace

void ReplyParser::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (is_complete()) {
            return;
        }
        feed_byte(byte);
    }
}

void ReplyParser::feed_byte(std::uint8_t byte) {
    switch (stage_) {
        case Stage::escape:
            return feed_escape(byte);
        case Stage::control_sequence:
            return feed_control_sequence(byte);
        case Stage::application_command:
            return feed_application_command(byte);
        case Stage::application_command_escape:
            return feed_application_command_escape(byte);
        case Stage::ground:
            break;
    }
    feed_ground(byte);
}

void ReplyParser::feed_ground(std::uint8_t byte) {
    if (byte == escape) {
        stage_ = Stage::escape;
    }
}

void ReplyParser::feed_escape(std::uint8_t byte) {
    if (byte == '[') {
        stage_ = Stage::control_sequence;
        sequence_ = {};
    } else if (byte == '_') {
        stage_ = Stage::application_command;
        command_ = {};
    } else if (byte != escape) {
        stage_ = Stage::ground;
    }
}

void ReplyParser::feed_control_sequence(std::uint8_t byte) {
    if (is_parameter_or_intermediate(byte)) {
        sequence_.add(byte);
    } else if (is_final(byte)) {
        end_control_sequence(byte);
    } else {
        // A byte that ends the sequence unfinished; an ESC starts the next one.
        stage_ = Stage::ground;
        feed_ground(byte);
    }
}

void ReplyParser::feed_application_command(std::uint8_t byte) {
    if (byte == escape) {
        stage_ = Stage::application_command_escape;
    } else {
        command_.add(byte);
    }
}

void ReplyParser::feed_application_command_escape(std::uint8_t byte) {
    if (byte == '\\') {
        end_application_command();
        return;
    }
    // The ESC ends the command unfinished and starts what follows.
    stage_ = Stage::escape;
    feed_escape(byte);
}

void ReplyParser::end_control_sequence(std::uint8_t final_byte) {
    stage_ = Stage::ground;
    if (sequence_.is_malformed || sequence_.private_marker != reply_marker) {
        return;
    }
    const std::span<const std::uint16_t> parameters = sequence_.parameter_values();
    if (final_byte == device_attributes_final && sequence_.intermediate == 0) {
        capabilities_.sixel = has_sixel_attribute(parameters);
        capabilities_.answered = true;
    } else if (final_byte == mode_report_final &&
               sequence_.intermediate == mode_report_intermediate && parameters.size() == 2 &&
               parameters[0] == synchronized_output_mode) {
        capabilities_.synchronized_output =
            parameters[1] == mode_set || parameters[1] == mode_reset;
    } else if (final_byte == keyboard_flags_final && sequence_.intermediate == 0 &&
               parameters.size() == 1) {
        capabilities_.kitty_keyboard = true;
    }
}

void ReplyParser::end_application_command() {
    stage_ = Stage::ground;
    if (!command_.is_overlong && is_kitty_query_success(command_.view())) {
        capabilities_.kitty_graphics = true;
    }
}

void ReplyParser::ControlSequence::add(std::uint8_t byte) {
    if (is_intermediate(byte)) {
        is_malformed |= intermediate != 0;
        intermediate = byte;
    } else if (intermediate != 0) {
        is_malformed = true;  // parameters come before intermediates
    } else if (is_digit(byte)) {
        parameter_count = std::max<std::size_t>(parameter_count, 1);
        if (parameter_count <= max_parameters) {
            std::uint16_t& value = parameters[parameter_count - 1];
            // A long run of digits saturates: no reply of ours has such a number.
            value = static_cast<std::uint16_t>(std::min<unsigned>(
                value * 10U + (byte - '0'), std::numeric_limits<std::uint16_t>::max()));
        }
    } else if (byte == ';') {
        parameter_count = std::max<std::size_t>(parameter_count, 1) + 1;  // the first may be empty
    } else if (is_private_marker(byte) && parameter_count == 0 && private_marker == 0) {
        private_marker = byte;
    } else {
        is_malformed = true;  // a sub-parameter, or a marker after the start
    }
}

std::span<const std::uint16_t> ReplyParser::ControlSequence::parameter_values() const {
    return std::span(parameters).first(std::min(parameter_count, max_parameters));
}

void ReplyParser::ApplicationCommand::add(std::uint8_t byte) {
    if (size == capacity) {
        is_overlong = true;
        return;
    }
    text[size++] = static_cast<char>(byte);
}

}  // namespace host
