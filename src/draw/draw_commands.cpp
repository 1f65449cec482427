#include "draw/draw_commands.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "screen/runtime_error.hpp"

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

// The state of one string's run: the cursor over its characters and the no-plot prefix.
class Interpreter {
  public:
    Interpreter(screen::Screen& screen, std::span<const std::uint8_t> commands,
                screen::CallSite caller)
        : screen_(screen), commands_(commands), caller_(caller) {}

    void run() {
        while (const auto letter = read()) {
            run_command(*letter);
        }
    }

  private:
    void run_command(std::uint8_t letter) {
        switch (letter) {
            case 'B':
                no_plot_ = true;
                return;
            case 'M':
                return move_to_point();
            case 'U':
                return move_up();
            default:
                fail();
        }
    }

    void move_to_point() {
        const std::uint8_t first = read_required();
        const bool is_relative = is_sign(first);
        const std::uint16_t x = read_number(first);
        if (read() != ',') {
            fail();
        }
        const std::uint16_t y = read_number(read_required());
        const screen::Pen& pen = screen_.pen();
        if (is_relative) {
            move_to(wrapping_add(pen.x, x), wrapping_add(pen.y, y));
        } else {
            move_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        }
    }

    void move_up() {
        const auto next = read();
        std::uint16_t count = 1;
        if (next && !is_letter(*next)) {
            count = read_number(*next);
        } else if (next) {
            put_back();
        }
        const screen::Pen& pen = screen_.pen();
        move_to(pen.x, wrapping_add(pen.y, static_cast<std::uint16_t>(-count)));
    }

    void move_to(std::int16_t x, std::int16_t y) {
        screen::Pen& pen = screen_.pen();
        if (!no_plot_) {
            draw_line(pen.x, pen.y, x, y, pen.colour);
        }
        pen.x = x;
        pen.y = y;
        no_plot_ = false;
    }

    // Bresenham's line, both ends included, clipped point by point.
    void draw_line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int step_x = x0 < x1 ? 1 : -1;
        const int step_y = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            plot(x0, y0, colour);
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

    void plot(int x, int y, std::uint8_t colour) {
        const auto px = static_cast<std::int16_t>(x);
        const auto py = static_cast<std::int16_t>(y);
        if (screen_.clip_rectangle().contains(px, py)) {
            screen_.set_pixel(px, py, colour);
        }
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
                fail();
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
            fail();
        }
        return *c;
    }

    void put_back() { next_ = last_read_; }
    bool is_at_end() const { return next_ == commands_.size(); }
    [[noreturn]] void fail() const { screen::raise_illegal_function_call(caller_); }

    screen::Screen& screen_;
    std::span<const std::uint8_t> commands_;
    screen::CallSite caller_;
    std::size_t next_ = 0;
    std::size_t last_read_ = 0;
    bool no_plot_ = false;
};

}  // namespace

void draw_commands(screen::Screen& screen, const text::TextString& commands,
                   screen::CallSite caller) {
    screen.mark_used();
    if (!screen.is_graphics_mode()) {
        screen::raise_illegal_function_call(caller);
    }
    Interpreter(screen, commands.bytes(), caller).run();
}

}  // namespace draw
