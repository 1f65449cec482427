// The draw-command interpreter on arbitrary strings, with the pen anywhere in 16-bit space: no
// crash, hang or undefined behaviour, and the string must do what its commands do one by one, up
// to the first malformed command, which ends it with error 5; its parsed form run again must do
// the same, and so must its compiled form, alone and run twice in a row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/draw_commands.hpp"
#include "fuzz_check.hpp"
#include "screen/runtime_error.hpp"
#include "support/drawing_outcome.hpp"
#include "support/graphics_screen.hpp"

namespace {

using fuzz::check;

// The first bytes of the input place the pen: x and y, low byte first.
constexpr std::size_t pen_bytes = 4;

bool is_sign(std::uint8_t c) {
    return c == '+' || c == '-';
}
bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_letter(std::uint8_t c) {
    return c >= 'A' && c <= 'Z';
}

// A character as the commands read it: blanks and tabs left out, letters in upper case.
struct Token {
    std::uint8_t character;
    bool ends_string;  // no byte at all, not even a blank, follows it
};

std::vector<Token> tokens_of(std::string_view commands) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(commands[i]);
        if (c != ' ' && c != '\t') {
            const auto upper = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
            tokens.push_back({upper, i + 1 == commands.size()});
        }
    }
    return tokens;
}

// A string split into its commands, each written as a string of its own that means alone what
// it meant in the whole, up to the first malformed one.
struct SplitCommands {
    std::vector<std::string> commands;
    bool is_malformed = false;
};

// Splits by the command language: "B" (the next move draws nothing), "M" with a point (relative
// when a sign comes first), "U" with a count (1 when none, or a letter, follows). A number is
// signs, up to four digits (a fifth only as the string's last byte) and an optional ";".
class CommandSplitter {
  public:
    explicit CommandSplitter(std::string_view commands) : tokens_(tokens_of(commands)) {}

    SplitCommands split() {
        SplitCommands split;
        std::string no_plot;
        while (!is_done()) {
            const std::uint8_t letter = take();
            if (letter == 'B') {
                no_plot = "B";
                continue;
            }
            const std::optional<std::string> command = letter == 'M'   ? point()
                                                       : letter == 'U' ? count()
                                                                       : std::nullopt;
            if (!command) {
                split.is_malformed = true;
                return split;
            }
            split.commands.push_back(no_plot + *command);
            no_plot.clear();
        }
        return split;
    }

  private:
    std::optional<std::string> point() {
        if (is_done()) {
            return std::nullopt;
        }
        const std::optional<std::string> x = number();
        if (!x || is_done() || take() != ',' || is_done()) {
            return std::nullopt;
        }
        const std::optional<std::string> y = number();
        if (!y) {
            return std::nullopt;
        }
        return "M" + *x + "," + *y;
    }

    std::optional<std::string> count() {
        if (is_done() || is_letter(peek())) {
            return "U1";
        }
        const std::optional<std::string> n = number();
        if (!n) {
            return std::nullopt;
        }
        return "U" + *n;
    }

    // Written as the sign its signs make, if it has any, and its digits ("0" for none).
    std::optional<std::string> number() {
        bool has_sign = false;
        bool is_negative = false;
        while (!is_done() && is_sign(peek())) {
            has_sign = true;
            is_negative ^= take() == '-';
            if (is_done()) {
                return std::nullopt;
            }
        }
        std::string digits;
        while (!is_done() && is_digit(peek())) {
            const Token digit = tokens_[next_++];
            digits += static_cast<char>(digit.character);
            if (digits.size() == 5 && !digit.ends_string) {
                return std::nullopt;
            }
        }
        if (!is_done() && peek() == ';') {
            ++next_;
        }
        const std::string sign = !has_sign ? "" : is_negative ? "-" : "+";
        return sign + (digits.empty() ? "0" : digits);
    }

    bool is_done() const { return next_ == tokens_.size(); }
    std::uint8_t peek() const { return tokens_[next_].character; }
    std::uint8_t take() { return tokens_[next_++].character; }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

struct GraphicsScreen : support::TestScreen {
    GraphicsScreen(std::int16_t x, std::int16_t y) {
        enter_graphics_mode();
        screen.pen().x = x;
        screen.pen().y = y;
    }

    // Runs `commands`; whether they failed, which must be with an illegal function call.
    bool fails(std::string_view commands) { return fails(draw::parse(text::TextString{commands})); }
    bool fails(const draw::ParsedCommands& commands) {
        try {
            draw::draw_commands(screen, commands);
            return false;
        } catch (const screen::RuntimeError& error) {
            check(error.code == screen::illegal_function_call, "an error other than 5");
            return true;
        }
    }

    bool has_same_picture(const GraphicsScreen& other) const {
        return screen.pen().x == other.screen.pen().x && screen.pen().y == other.screen.pen().y &&
               std::ranges::equal(video.surface(), other.video.surface());
    }
};

std::int16_t coordinate_of(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < pen_bytes || size - pen_bytes > text::TextString::max_length) {
        return -1;
    }
    const std::int16_t x = coordinate_of(data);
    const std::int16_t y = coordinate_of(data + 2);
    const std::string_view commands(reinterpret_cast<const char*>(data + pen_bytes),
                                    size - pen_bytes);

    const draw::ParsedCommands parsed = draw::parse(text::TextString{commands});
    GraphicsScreen whole(x, y);
    const bool whole_fails = whole.fails(parsed);

    // Its parsed form run again, from the same place, must do the same.
    GraphicsScreen again(x, y);
    check(again.fails(parsed) == whole_fails, "failed or not unlike its first run");
    check(again.has_same_picture(whole), "the pen or the picture differs from its first run");

    // Its compiled form, alone and twice in a row, must do what the interpreter does.
    const support::DrawingStart start{x, y};
    const screen::CallSite caller = screen::CallSite::current();
    const draw::ParsedCommands alone[] = {parsed};
    check(support::compiled(start, draw::CompiledCommands(alone), caller) ==
              support::interpreted(start, alone, caller),
          "its compiled form differs from the interpreter");
    const draw::ParsedCommands twice[] = {parsed, parsed};
    check(support::compiled(start, draw::CompiledCommands(twice), caller) ==
              support::interpreted(start, twice, caller),
          "its compiled form run twice differs from the interpreter");

    const SplitCommands split = CommandSplitter(commands).split();
    GraphicsScreen one_by_one(x, y);
    for (const std::string& command : split.commands) {
        check(!one_by_one.fails(command), "a well-formed command failed alone");
    }
    check(whole_fails == split.is_malformed, "failed or not against its commands");
    check(whole.has_same_picture(one_by_one), "the pen or the picture differs from its commands");
    return 0;
}
