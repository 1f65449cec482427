#include "icon/square_icon.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace icon {
namespace {

constexpr int columns_a_unit = 6;
constexpr int rows_a_unit = 5;
// The largest square area: the picture's full height.
constexpr int most_units = pc::surface_height / rows_a_unit;
// The pen's home: the centre of the picture.
constexpr int home_x = pc::surface_width / 2;
constexpr int home_y = pc::surface_height / 2;

struct Bounds {
    int left = pc::surface_width;
    int top = pc::surface_height;
    int right = -1;
    int bottom = -1;

    bool is_empty() const { return right < left; }
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

std::uint8_t pixel(const host::ShownPicture& picture, int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y * pc::surface_width + x)];
}

Bounds drawn_bounds(const host::ShownPicture& picture) {
    Bounds bounds;
    for (int y = 0; y < pc::surface_height; ++y) {
        for (int x = 0; x < pc::surface_width; ++x) {
            if (pixel(picture, x, y) != 0) {
                bounds.add(x, y);
            }
        }
    }
    if (bounds.is_empty()) {
        bounds.add(home_x, home_y);
    }
    return bounds;
}

int ceiling_of(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

// The first of `length` places, centred on the middle of `first`..`last` and kept within
// 0..`limit`.
int centred_start(int first, int last, int length, int limit) {
    return std::clamp((first + last + 1 - length) / 2, 0, limit - length);
}

// Source pixels `begin` up to `end`.
struct Span {
    int begin;
    int end;
};

// The source pixels under icon pixel `i` of `size`, across `length` source pixels: at least one.
Span box(int i, int length, int size) {
    const int begin = i * length / size;
    return {begin, std::max(begin + 1, (i + 1) * length / size)};
}

std::uint8_t highest_in(const host::ShownPicture& picture, SquareArea area, Span columns,
                        Span rows) {
    std::uint8_t highest = 0;
    for (int y = rows.begin; y < rows.end; ++y) {
        for (int x = columns.begin; x < columns.end; ++x) {
            highest = std::max(highest, pixel(picture, area.left + x, area.top + y));
        }
    }
    return highest;
}

// The side of the largest square within the safe circle of a maskable icon of `size`, whose
// diagonal is the circle's diameter, 80 % of the size; of the same parity as `size`, so that it
// lies exactly in the middle.
int safe_square_side(int size) {
    const int side = static_cast<int>(std::floor(0.8 * size / std::numbers::sqrt2));
    return side - (size - side) % 2;
}

}  // namespace

SquareArea drawn_area(const host::ShownPicture& picture, Margin margin) {
    const Bounds bounds = drawn_bounds(picture);
    const int drawn_units = std::max(ceiling_of(bounds.right - bounds.left + 1, columns_a_unit),
                                     ceiling_of(bounds.bottom - bounds.top + 1, rows_a_unit));
    const int margin_units = margin == Margin::eighth ? ceiling_of(drawn_units, 4) : 0;
    const int units = std::min(drawn_units + margin_units, most_units);
    const int width = units * columns_a_unit;
    const int height = units * rows_a_unit;
    return {centred_start(bounds.left, bounds.right, width, pc::surface_width),
            centred_start(bounds.top, bounds.bottom, height, pc::surface_height), width, height};
}

std::vector<std::uint8_t> square_icon(const host::ShownPicture& picture, SquareArea area,
                                      int size) {
    std::vector<std::uint8_t> icon;
    icon.reserve(static_cast<std::size_t>(size * size));
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            icon.push_back(highest_in(picture, area, box(column, area.width, size),
                                      box(row, area.height, size)));
        }
    }
    return icon;
}

std::vector<std::uint8_t> maskable_icon(const host::ShownPicture& picture, SquareArea area,
                                        int size) {
    const int side = safe_square_side(size);
    const int offset = (size - side) / 2;
    const std::vector<std::uint8_t> drawing = square_icon(picture, area, side);
    std::vector<std::uint8_t> icon(static_cast<std::size_t>(size * size), 0);
    for (int row = 0; row < side; ++row) {
        const auto drawn_row = drawing.begin() + row * side;
        std::copy(drawn_row, drawn_row + side, icon.begin() + (offset + row) * size + offset);
    }
    return icon;
}

}  // namespace icon
