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
