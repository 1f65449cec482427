#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// Where the user asked for the picture to be shown.
enum class DisplayKind : std::uint8_t {
    automatic,  // the first of the others, in this order, that can be shown here
    window,
    kitty,
    sixel,
    half_blocks,
    sextants,
    braille,
    none,  // a PC without colour graphics
};

// What the user may ask for by name, and whether each kind may show the picture in a window.
struct DisplayKindRow {
    DisplayKind kind;
    std::string_view name;  // as --display and PENTRAIL_DISPLAY take it
    bool may_use_window;
};

// Every kind, in the order of `DisplayKind`.
inline constexpr std::array<DisplayKindRow, 8> display_kinds = {{
    {DisplayKind::automatic, "auto", true},
    {DisplayKind::window, "window", true},
    {DisplayKind::kitty, "kitty", false},
    {DisplayKind::sixel, "sixel", false},
    {DisplayKind::half_blocks, "half-blocks", false},
    {DisplayKind::sextants, "sextants", false},
    {DisplayKind::braille, "braille", false},
    {DisplayKind::none, "none", false},
}};

// Each row stands at its kind's index, and every kind has its row: -Wswitch names a kind added to
// `DisplayKind` until it is listed here, and then this fails until the kind's row is in its place.
static_assert(
    [] {
        const auto is_kind = [](DisplayKind kind) {
            switch (kind) {
                case DisplayKind::automatic:
                case DisplayKind::window:
                case DisplayKind::kitty:
                case DisplayKind::sixel:
                case DisplayKind::half_blocks:
                case DisplayKind::sextants:
                case DisplayKind::braille:
                case DisplayKind::none:
                    return true;
            }
            return false;
        };
        for (std::size_t index = 0; index <= 0xFF; ++index) {
            const auto kind = static_cast<DisplayKind>(index);
            const bool has_row = index < display_kinds.size() && display_kinds[index].kind == kind;
            if (has_row != is_kind(kind)) {
                return false;
            }
        }
        return true;
    }(),
    "display_kinds holds every kind, each at its index");

// No two kinds have the same name: a kind is found by its name.
static_assert(
    [] {
        for (std::size_t first = 0; first < display_kinds.size(); ++first) {
            for (std::size_t second = first + 1; second < display_kinds.size(); ++second) {
                if (display_kinds[first].name == display_kinds[second].name) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "two kinds of display_kinds have the same name");

// The row of `kind`.
constexpr const DisplayKindRow& row_of(DisplayKind kind) {
    return display_kinds[static_cast<std::size_t>(kind)];
}

// The kind called `name`; none when no kind is.
constexpr std::optional<DisplayKind> display_kind_named(std::string_view name) {
    for (const DisplayKindRow& row : display_kinds) {
        if (row.name == name) {
            return row.kind;
        }
    }
    return std::nullopt;
}

// Whether `kind` lets the picture be shown in a window.
constexpr bool may_use_window(DisplayKind kind) {
    return row_of(kind).may_use_window;
}

}  // namespace host
