#include "host/options/command_line.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace host {
namespace {

constexpr std::string_view usage =
    "Usage: pentrail [--display=KIND]\n"
    "Draws with a one-pixel pen on a 320x200 four-colour screen: W, A, S and D move the pen,\n"
    "0 to 9 and Y, U, I, O, P choose the background colour, Space clears, Q quits. Keys come\n"
    "from the keyboard, or from standard input when it is redirected.\n"
    "\n"
    "  --display=KIND  where to show the picture: auto (the default: the first that can show\n"
    "                  it, in this order), window, kitty, sixel, half-blocks, sextants,\n"
    "                  braille; or none, which ends with the report of a PC without colour\n"
    "                  graphics\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "The environment variable PENTRAIL_DISPLAY gives the KIND when --display does not.\n";

constexpr std::string_view version = "pentrail " PENTRAIL_VERSION "\n";
constexpr std::string_view display_option = "--display";
constexpr int usage_error = 2;

constexpr std::array<std::pair<std::string_view, DisplayKind>, 8> kind_names = {{
    {"auto", DisplayKind::automatic},
    {"window", DisplayKind::window},
    {"kitty", DisplayKind::kitty},
    {"sixel", DisplayKind::sixel},
    {"half-blocks", DisplayKind::half_blocks},
    {"sextants", DisplayKind::sextants},
    {"braille", DisplayKind::braille},
    {"none", DisplayKind::none},
}};

std::optional<DisplayKind> kind_named(std::string_view name) {
    const auto found =
        std::ranges::find(kind_names, name, &std::pair<std::string_view, DisplayKind>::first);
    if (found == kind_names.end()) {
        return std::nullopt;
    }
    return found->second;
}

Message mistake(std::string_view what) {
    std::string text = "pentrail: ";
    text += what;
    text += '\n';
    text += usage;
    return {std::move(text), usage_error};
}

Message unknown_kind(std::string_view kind, std::string_view where) {
    return mistake("unknown display kind '" + std::string(kind) + "' in " + std::string(where));
}

// Reads the arguments one by one; the first that settles the outcome (help, version, a mistake)
// ends the reading.
class Reader {
  public:
    explicit Reader(std::span<const char* const> arguments) : arguments_(arguments) {}

    std::optional<Message> read() {
        while (next_ < arguments_.size()) {
            if (std::optional<Message> message = read_argument(arguments_[next_++])) {
                return message;
            }
        }
        return std::nullopt;
    }

    // The KIND of the last --display, if there was one.
    std::optional<DisplayKind> kind() const { return kind_; }

  private:
    std::optional<Message> read_argument(std::string_view argument) {
        if (argument == "--help") {
            return Message{std::string(usage), 0};
        }
        if (argument == "--version") {
            return Message{std::string(version), 0};
        }
        if (argument == display_option) {
            if (next_ == arguments_.size()) {
                return mistake("--display needs a KIND");
            }
            return read_kind(arguments_[next_++], display_option);
        }
        if (argument.starts_with("--display=")) {
            return read_kind(argument.substr(display_option.size() + 1), display_option);
        }
        if (argument.starts_with('-')) {
            return mistake("unknown option '" + std::string(argument) + "'");
        }
        return mistake("unexpected argument '" + std::string(argument) + "'");
    }

    std::optional<Message> read_kind(std::string_view name, std::string_view where) {
        if (name.empty()) {
            return mistake("--display needs a KIND");
        }
        kind_ = kind_named(name);
        if (!kind_) {
            return unknown_kind(name, where);
        }
        return std::nullopt;
    }

    std::span<const char* const> arguments_;
    std::size_t next_ = 0;
    std::optional<DisplayKind> kind_;
};

}  // namespace

std::variant<DisplayKind, Message> read_command_line(std::span<const char* const> arguments,
                                                     const char* display_variable) {
    Reader reader(arguments);
    if (std::optional<Message> message = reader.read()) {
        return *std::move(message);
    }
    if (const std::optional<DisplayKind> kind = reader.kind()) {
        return *kind;
    }
    const std::string_view variable = display_variable ? display_variable : "";
    if (variable.empty()) {
        return DisplayKind::automatic;
    }
    if (const std::optional<DisplayKind> kind = kind_named(variable)) {
        return *kind;
    }
    return unknown_kind(variable, "PENTRAIL_DISPLAY");
}

}  // namespace host
