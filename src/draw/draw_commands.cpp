#include "draw/draw_commands.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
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

// Bresenham's line, both ends included, handed to `plot` point by point.
template <typename Plot>
void trace_line(int x0, int y0, int x1, int y1, Plot plot) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int step_x = x0 < x1 ? 1 : -1;
    const int step_y = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x0, y0);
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
        trace_line(pen.x, pen.y, x, y, [&](int px, int py) { plot(screen, px, py, pen.colour); });
    }
    pen.x = x;
    pen.y = y;
}

void perform_all(screen::Screen& screen, const ParsedCommands& commands) {
    for (const Move& move : commands.moves) {
        perform(screen, move);
    }
}

// What every run of draw commands does before its moves: the screen is used, and must be in the
// graphics mode.
void start_drawing(screen::Screen& screen, screen::CallSite caller) {
    screen.mark_used();
    if (!screen.is_graphics_mode()) {
        screen::raise_illegal_function_call(caller);
    }
}

// And after them: a malformed command fails.
void end_drawing(const ParsedCommands& commands, screen::CallSite caller) {
    if (commands.is_malformed) {
        screen::raise_illegal_function_call(caller);
    }
}

// The least and the greatest of the values it was shown.
struct Span {
    std::int64_t lowest = 0;
    std::int64_t highest = 0;

    void take(std::int64_t value) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
};

constexpr std::int64_t lowest_coordinate = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t highest_coordinate = std::numeric_limits<std::int16_t>::max();

}  // namespace

ParsedCommands parse(const text::TextString& commands) {
    return Parser(commands.bytes()).parse();
}

void draw_commands(screen::Screen& screen, const ParsedCommands& commands,
                   screen::CallSite caller) {
    start_drawing(screen, caller);
    perform_all(screen, commands);
    end_drawing(commands, caller);
}

CompiledCommands::CompiledCommands(std::span<const ParsedCommands> strings) {
    for (const ParsedCommands& string : strings) {
        commands_.moves.insert(commands_.moves.end(), string.moves.begin(), string.moves.end());
        if (string.is_malformed) {
            commands_.is_malformed = true;
            break;
        }
    }
    compile();
}

// Follows the moves from the offset (0, 0), without wrapping, and notes the span of the lines'
// ends. The span starts at 0 although the pen need not be the end of a line: the pen itself lies
// in 16-bit space, so that this narrows the range of pens by none.
void CompiledCommands::compile() {
    std::int64_t x = 0;
    std::int64_t y = 0;
    Span ends_x;
    Span ends_y;
    std::vector<std::array<std::int64_t, 4>> lines;
    for (const Move& move : commands_.moves) {
        if (!move.is_relative) {
            // An absolute move goes where it says, not shifted with the pen: no pen is shifted.
            return;
        }
        const std::int64_t to_x = x + static_cast<std::int16_t>(move.x);
        const std::int64_t to_y = y + static_cast<std::int16_t>(move.y);
        if (!move.is_blind) {
            ends_x.take(x);
            ends_x.take(to_x);
            ends_y.take(y);
            ends_y.take(to_y);
            lines.push_back({x, y, to_x, to_y});
        }
        x = to_x;
        y = to_y;
    }
    pen_move_ = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    shifted_pens_ = {lowest_coordinate - ends_x.lowest, highest_coordinate - ends_x.highest,
                     lowest_coordinate - ends_y.lowest, highest_coordinate - ends_y.highest};
    // Lines that no pen can shift whole are never plotted from here; the others have their ends
    // within 2^16 of the offset 0.
    if (!shifted_pens_.holds_a_pen()) {
        return;
    }
    for (const auto& [x0, y0, x1, y1] : lines) {
        trace_line(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                   static_cast<int>(y1), [&](int px, int py) {
                       plotted_.push_back({px, py});
                   });
    }
}

bool CompiledCommands::PenRange::holds_a_pen() const {
    return std::max(lowest_x, lowest_coordinate) <= std::min(highest_x, highest_coordinate) &&
           std::max(lowest_y, lowest_coordinate) <= std::min(highest_y, highest_coordinate);
}

void CompiledCommands::run(screen::Screen& screen, screen::CallSite caller) const {
    start_drawing(screen, caller);
    if (shifted_pens_.contains(screen.pen())) {
        plot_shifted(screen);
    } else {
        perform_all(screen, commands_);
    }
    end_drawing(commands_, caller);
}

void CompiledCommands::plot_shifted(screen::Screen& screen) const {
    screen::Pen& pen = screen.pen();
    const int x = pen.x;
    const int y = pen.y;
    for (const Offset& offset : plotted_) {
        plot(screen, x + offset.x, y + offset.y, pen.colour);
    }
    // Converted modulo 2^16.
    pen.x = static_cast<std::int16_t>(x + pen_move_.x);
    pen.y = static_cast<std::int16_t>(y + pen_move_.y);
}

}  // namespace draw
