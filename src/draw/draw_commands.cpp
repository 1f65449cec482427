#include "draw/draw_commands.hpp"

#include <cstdlib>
#include <optional>
#include <utility>

namespace draw {
namespace {

// A number takes up to four digits, and a fifth only as the last character of the string.
constexpr int most_digits_inside = 4;

bool is_blank(std::uint8_t c) {
    return c == ' ' || c == '\t';
}
bool is_letter(std::uint8_t c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_sign(std::uint8_t c) {
    return c == '+' || c == '-';
}

// `a + b` in 16-bit two's-complement arithmetic, wrapping without overflow.
std::int16_t wrapping_add(std::int16_t a, std::uint16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(a) + b));
}

// Raised inside the parser by the first malformed command; it ends the parse.
struct Malformed {};

// The state of one string's parse: the cursor over its characters and the no-plot prefix.
class Parser {
  public:
    explicit Parser(std::span<const std::uint8_t> commands) : commands_(commands) {}

    ParsedCommands parse() {
        try {
            while (const auto letter = read()) {
                parse_command(*letter);
            }
        } catch (const Malformed&) {
            parsed_.is_malformed = true;
        }
        return std::move(parsed_);
    }

  private:
    void parse_command(std::uint8_t letter) {
        switch (letter) {
            case 'B':
                no_plot_ = true;
                return;
            case 'M':
                return move_to_point();
            case 'U':
                return move_up();
            default:
                throw Malformed{};
        }
    }

    void move_to_point() {
        const std::uint8_t first = read_required();
        const bool is_relative = is_sign(first);
        const std::uint16_t x = read_number(first);
        if (read() != ',') {
            throw Malformed{};
        }
        const std::uint16_t y = read_number(read_required());
        add_move(x, y, is_relative);
    }

    void move_up() {
        const auto next = read();
        std::uint16_t count = 1;
        if (next && !is_letter(*next)) {
            count = read_number(*next);
        } else if (next) {
            put_back();
        }
        add_move(0, static_cast<std::uint16_t>(-count), true);
    }

    void add_move(std::uint16_t x, std::uint16_t y, bool is_relative) {
        parsed_.moves.push_back({x, y, is_relative, no_plot_});
        no_plot_ = false;
    }

    // A number from its first character: any signs, each "-" negating, then its digits. A
    // following ";" is consumed, anything else put back; no digits at all read as 0.
    std::uint16_t read_number(std::uint8_t c) {
        bool is_negative = false;
        while (is_sign(c)) {
            is_negative ^= c == '-';
            c = read_required();
        }
        std::uint16_t value = 0;
        for (int digits = 0; is_digit(c); ++digits) {
            if (digits == most_digits_inside && !is_at_end()) {
                throw Malformed{};
            }
            value = static_cast<std::uint16_t>(value * 10u + (c - '0'));
            const auto next = read();
            if (!next) {
                return sign(value, is_negative);
            }
            c = *next;
        }
        if (c != ';') {
            put_back();
        }
        return sign(value, is_negative);
    }

    static std::uint16_t sign(std::uint16_t value, bool is_negative) {
        return is_negative ? static_cast<std::uint16_t>(-value) : value;
    }

    // The next character that is no blank or tab, folded to upper case; none at the end.
    std::optional<std::uint8_t> read() {
        while (!is_at_end() && is_blank(commands_[next_])) {
            ++next_;
        }
        if (is_at_end()) {
            return std::nullopt;
        }
        last_read_ = next_;
        return text::upper_case_of(commands_[next_++]);
    }

    std::uint8_t read_required() {
        const auto c = read();
        if (!c) {
            throw Malformed{};
        }
        return *c;
    }

    void put_back() { next_ = last_read_; }
    bool is_at_end() const { return next_ == commands_.size(); }

    std::span<const std::uint8_t> commands_;
    std::size_t next_ = 0;
    std::size_t last_read_ = 0;
    bool no_plot_ = false;
    ParsedCommands parsed_;
};

void plot(screen::Screen& screen, int x, int y, std::uint8_t colour) {
    const auto px = static_cast<std::int16_t>(x);
    const auto py = static_cast<std::int16_t>(y);
    if (screen.clip_rectangle().contains(px, py)) {
        screen.set_pixel(px, py, colour);
    }
}

// Bresenham's line, both ends included, clipped point by point.
void draw_line(screen::Screen& screen, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int step_x = x0 < x1 ? 1 : -1;
    const int step_y = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(screen, x0, y0, colour);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        const int doubled_error = 2 * error;
        if (doubled_error >= dy) {
            error += dy;
            x0 += step_x;
        }
        if (doubled_error <= dx) {
            error += dx;
            y0 += step_y;
        }
    }
}

void perform(screen::Screen& screen, const Move& move) {
    screen::Pen& pen = screen.pen();
    const std::int16_t x =
        move.is_relative ? wrapping_add(pen.x, move.x) : static_cast<std::int16_t>(move.x);
    const std::int16_t y =
        move.is_relative ? wrapping_add(pen.y, move.y) : static_cast<std::int16_t>(move.y);
    if (!move.is_blind) {
        draw_line(screen, pen.x, pen.y, x, y, pen.colour);
    }
    pen.x = x;
    pen.y = y;
}

}  // namespace

ParsedCommands parse(const text::TextString& commands) {
    return Parser(commands.bytes()).parse();
}

void draw_commands(screen::Screen& screen, const ParsedCommands& commands,
                   screen::CallSite caller) {
    screen.mark_used();
    if (!screen.is_graphics_mode()) {
        screen::raise_illegal_function_call(caller);
    }
    for (const Move& move : commands.moves) {
        perform(screen, move);
    }
    if (commands.is_malformed) {
        screen::raise_illegal_function_call(caller);
    }
}

}  // namespace draw
