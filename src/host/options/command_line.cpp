/*
 * Turns the program's arguments and one environment variable into either the choices of display
 * and key source or a message with an exit status. A Reader goes through the arguments once, left
 * to right, and stops at the first message; a mistake is such a message too, with the usage
 * attached. The variable is consulted only after the arguments were read without a message and
 * named no display. read_choices ties this to the real process: it prints a message and returns
 * its status in place of the choices.
 */
#include "host/options/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace host {
namespace {

// The usage, within 80 columns (a console window's width as it opens), naming what the display
// can be here: Windows shows no picture in a terminal.
constexpr std::string_view usage_start =
    "Usage: pentrail [--display=KIND] [--keys=SOURCE]\n"
    "Draws with a one-pixel pen on a 320x200 four-colour screen: W, A, S and D move\n"
    "the pen, 0 to 9 and Y, U, I, O, P choose the background colour, Space clears,\n"
    "Q quits. Keys come from the keyboard, or from standard input when it is\n"
    "redirected.\n"
    "\n";
#ifdef _WIN32
constexpr std::string_view usage_of_display =
    "  --display=KIND  where to show the picture: auto (the default) or window; or\n"
    "                  none, which ends with the report of a PC without colour\n"
    "                  graphics\n";
#else
constexpr std::string_view usage_of_display =
    "  --display=KIND  where to show the picture: auto (the default: the first\n"
    "                  that can show it, in this order), window, kitty, sixel,\n"
    "                  half-blocks, sextants, braille; or none, which ends with the\n"
    "                  report of a PC without colour graphics\n";
#endif
constexpr std::string_view usage_end =
    "  --keys=SOURCE   where the keys come from: auto (the default: standard input\n"
    "                  when it is redirected, else the keyboard) or keyboard (the\n"
    "                  window's or the terminal's keys, whatever standard input is)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "The variable PENTRAIL_DISPLAY gives the KIND when --display does not.\n";

std::string usage() {
    std::string text(usage_start);
    text += usage_of_display;
    text += usage_end;
    return text;
}

constexpr std::string_view version = "pentrail " PENTRAIL_VERSION "\n";
// Being other than zero, this status also makes print choose the error stream.
constexpr int usage_error = 2;

constexpr std::array<std::pair<std::string_view, KeySource>, 2> source_names = {{
    {"auto", KeySource::automatic},
    {"keyboard", KeySource::keyboard},
}};

// An option with a value, given as --name=VALUE or --name VALUE.
struct ValuedOption {
    std::string_view name;
    std::string_view value_name;  // as the usage names the value
    std::string_view what;        // what a value is, for a mistake
};

// The last two texts end up in different messages: "--display needs a KIND" for a missing value,
// "unknown display kind 'x' in --display" for a wrong one.
constexpr ValuedOption display_option{"--display", "KIND", "display kind"};
constexpr ValuedOption keys_option{"--keys", "SOURCE", "key source"};

// Matches the whole name with its case, so "Keyboard" is unknown. The signature is the one
// read_value expects of its `named` function.
std::optional<KeySource> key_source_named(std::string_view name) {
    const auto found =
        std::ranges::find(source_names, name, &std::pair<std::string_view, KeySource>::first);
    if (found == source_names.end()) {
        return std::nullopt;
    }
    return found->second;
}

Message mistake(std::string_view what) {
    std::string text = "pentrail: ";
    text += what;
    text += '\n';
    text += usage();
    return {std::move(text), usage_error};
}

Message unknown_value(std::string_view value, std::string_view what, std::string_view where) {
    return mistake("unknown " + std::string(what) + " '" + std::string(value) + "' in " +
                   std::string(where));
}

// Reads the arguments one by one; the first that settles the outcome (help, version, a mistake)
// ends the reading.
class Reader {
  public:
    // Keeps a view, not a copy: the argument array must outlive the reader.
    explicit Reader(std::span<const char* const> arguments) : arguments_(arguments) {}

    std::optional<Message> read() {
        while (next_ < arguments_.size()) {
            // next_ moves on before the argument is read, so that value_of finds it pointing at a
            // value given as a separate argument.
            if (std::optional<Message> message = read_argument(arguments_[next_++])) {
                return message;
            }
        }
        return std::nullopt;
    }

    // The KIND of the last --display, if there was one.
    std::optional<DisplayKind> kind() const { return kind_; }
    KeySource keys() const { return keys_.value_or(KeySource::automatic); }

  private:
    std::optional<Message> read_argument(std::string_view argument) {
        // Order decides between help and a mistake: "--help --bogus" prints the help, "--bogus
        // --help" reports the unknown option. In "--display --help" the second word is taken as
        // the display's value and never gets here.
        if (argument == "--help") {
            return Message{usage(), 0};
        }
        if (argument == "--version") {
            return Message{std::string(version), 0};
        }
        if (const auto value = value_of(display_option, argument)) {
            return read_value<DisplayKind>(display_option, *value, display_kind_named, kind_);
        }
        if (const auto value = value_of(keys_option, argument)) {
            return read_value<KeySource>(keys_option, *value, key_source_named, keys_);
        }
        if (argument.starts_with('-')) {
            return mistake("unknown option '" + std::string(argument) + "'");
        }
        // An empty argument ends here too, since it does not start with a dash.
        return mistake("unexpected argument '" + std::string(argument) + "'");
    }

    // The value given to `option` when `argument` is that option, empty when it is missing.
    std::optional<std::string_view> value_of(const ValuedOption& option,
                                             std::string_view argument) {
        if (argument == option.name) {
            // Takes the next argument whatever it looks like, and steps over it so that read does
            // not see it again. With none left, the empty text makes read_value report the missing
            // value.
            return next_ < arguments_.size() ? arguments_[next_++] : "";
        }
        // Requiring the equals sign keeps a longer word such as "--displays" from passing as this
        // option. For "--display=kitty" the name has 9 characters, so the value starts at 10.
        if (argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return argument.substr(option.name.size() + 1);
        }
        return std::nullopt;
    }

    template <typename Value>
    static std::optional<Message> read_value(const ValuedOption& option, std::string_view value,
                                             std::optional<Value> (*named)(std::string_view),
                                             std::optional<Value>& read) {
        // Covers a value missing at the end of the line as well as "--display=" with nothing after
        // it.
        if (value.empty()) {
            return mistake(std::string(option.name) + " needs a " + std::string(option.value_name));
        }
        // Overwrites what an earlier use of the same option stored, so the last one counts; a
        // wrong value still ends the reading even if a good one would follow.
        read = named(value);
        if (!read) {
            return unknown_value(value, option.what, option.name);
        }
        return std::nullopt;
    }

    std::span<const char* const> arguments_;
    std::size_t next_ = 0;
    // Stays empty unless a display was named, which is how read_command_line knows whether to turn
    // to the variable; a default stored here would hide it.
    std::optional<DisplayKind> kind_;
    std::optional<KeySource> keys_;
};

}  // namespace

std::variant<Choices, Message> read_command_line(std::span<const char* const> arguments,
                                                 const char* display_variable) {
    Reader reader(arguments);
    if (std::optional<Message> message = reader.read()) {
        return *std::move(message);
    }
    // Returning here means that a wrong value in the variable goes unnoticed when --display is
    // given.
    if (const std::optional<DisplayKind> kind = reader.kind()) {
        return Choices{*kind, reader.keys()};
    }
    // An unset variable (null) and one set to nothing are treated alike: both leave the choice
    // automatic.
    const std::string_view variable = display_variable ? display_variable : "";
    if (variable.empty()) {
        return Choices{DisplayKind::automatic, reader.keys()};
    }
    if (const std::optional<DisplayKind> kind = display_kind_named(variable)) {
        return Choices{*kind, reader.keys()};
    }
    return unknown_value(variable, display_option.what, "PENTRAIL_DISPLAY");
}

std::variant<Choices, int> read_choices(int argc, const char* const* argv) {
    // The program's own name is skipped. An argc of 0 needs its own case, because argc - 1 would
    // be -1 and turn into a huge length.
    const std::span<const char* const> arguments =
        argc > 0 ? std::span(argv + 1, static_cast<std::size_t>(argc - 1))
                 : std::span<const char* const>();
    const auto command = read_command_line(arguments, std::getenv("PENTRAIL_DISPLAY"));
    if (const auto* message = std::get_if<Message>(&command)) {
        // The int alternative is thus the status to exit with, and the text has already been
        // written by then.
        return print(*message);
    }
    return std::get<Choices>(command);
}

int print(const Message& message) {
    // Help and version go to standard output, where they can be piped on; mistakes stay out of
    // redirected output.
    std::FILE* stream = message.exit_status == 0 ? stdout : stderr;
    std::fputs(message.text.c_str(), stream);
    return message.exit_status;
}

}  // namespace host
