#include "host/terminal_picture/frame.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "decimal.hpp"
#include "host/terminal_picture/kitty_graphics.hpp"
#include "host/terminal_picture/sixel.hpp"

namespace host {
namespace {

constexpr std::string_view cursor_home = "\x1B[H";

void append_cursor_to(int column, int row, std::string& out) {
    out += "\x1B[";
    append_decimal(out, row + 1);
    out += ';';
    append_decimal(out, column + 1);
    out += 'H';
}

// `first` and `end` rounded out to multiples of `step`, the end cut at `limit`.
std::pair<int, int> rounded_out(int first, int end, int step, int limit) {
    return {first / step * step, std::min((end + step - 1) / step * step, limit)};
}

// The dots of a sixel update of `changed`: whole cells, and rows in whole strips from the top of
// the picture, each as many rows of cells as make whole bands of six rows; cut at the picture's
// right and bottom edges. A terminal may paint a band whole, and Konsole drops an earlier image
// whose cells later ones cover: an update that covers whole cells leaves nothing of the picture
// to one it drops.
Rectangle sixel_area_of(const Rectangle& changed, const Frame& frame) {
    const int strip = std::lcm(frame.cell.height, sixel_band_height);
    const auto [left, right] =
        rounded_out(changed.x, changed.x + changed.width, frame.cell.width, frame.layout.width());
    const auto [top, bottom] =
        rounded_out(changed.y, changed.y + changed.height, strip, frame.layout.height());
    return {left, top, right - left, bottom - top};
}

// The dots of `next` that differ from those of `shown`; all of them without `shown`.
Rectangle changed_dots_of(const Frame* shown, const Frame& next) {
    return shown ? changed_dots(shown->picture, next.picture, next.layout)
                 : Rectangle{0, 0, next.layout.width(), next.layout.height()};
}

bool is_whole(const Rectangle& area, const Layout& layout) {
    return area.width == layout.width() && area.height == layout.height();
}

// A change of all the picture is a new image in the top left corner.
void append_sixel_changes(const Frame* shown, const Frame& next, std::string& out) {
    const Rectangle changed = changed_dots_of(shown, next);
    if (is_whole(changed, next.layout)) {
        out += cursor_home;
        append_sixel(next.picture, next.layout, changed, out);
        return;
    }
    const Rectangle area = sixel_area_of(changed, next);
    append_cursor_to(area.x / next.cell.width, area.y / next.cell.height, out);
    append_sixel(next.picture, next.layout, area, out);
}

// A patch goes to the cell that holds the changed dots' top left corner, offset inside it.
void append_kitty_patch_of(const Frame& shown, const Rectangle& changed, Frame& next,
                           std::string& out) {
    const Size cell = next.cell;
    append_cursor_to(changed.x / cell.width, changed.y / cell.height, out);
    append_kitty_patch(next.picture, next.layout, changed,
                       {changed.x % cell.width, changed.y % cell.height}, shown.patches, out);
    next.patches = shown.patches + 1;
}

void append_kitty_changes(KittyChanges changes, const Frame* shown, Frame& next, std::string& out) {
    const Rectangle changed = changed_dots_of(shown, next);
    const bool is_patched = changes == KittyChanges::patches;
    if (is_whole(changed, next.layout) || (is_patched && shown->patches == most_kitty_patches)) {
        out += cursor_home;
        append_kitty_image(next.picture, next.layout, out);
        next.patches = 0;
    } else if (is_patched) {
        append_kitty_patch_of(*shown, changed, next, out);
    } else {
        append_kitty_area(next.picture, next.layout, changed, out);
    }
}

// A terminal shows a cell whole, the one cell a movement key changes; an erase and what is drawn
// on it is a new picture, which synchronised output shows at once.
bool are_shown_whole(const CellChanges& changes) {
    return !changes.is_erased && changes.cells <= 1;
}

// Appends the changes; returns whether a terminal shows them whole without synchronised output.
bool append_changes(const FrameFormat& format, const Frame* shown, Frame& next, std::string& out) {
    const bool is_in_place = shown && shown->layout == next.layout && shown->cell == next.cell;
    const Frame* in_place = is_in_place ? shown : nullptr;
    switch (format.encoding) {
        case Encoding::sixel:
            append_sixel_changes(in_place, next, out);
            return false;
        case Encoding::kitty_graphics:
            append_kitty_changes(format.kitty_changes, in_place, next, out);
            return false;
        case Encoding::half_blocks:
        case Encoding::sextants:
        case Encoding::braille:
            // Text cells have their kind of cell (terminal_kinds). The terminal keeps the colours
            // that the cells shown left set, where they are in place.
            next.colours = in_place ? in_place->colours : TextColours{};
            return are_shown_whole(append_text_cells(*cell_kind_of(format.encoding), format.depth,
                                                     format.erase,
                                                     in_place ? &in_place->picture : nullptr,
                                                     next.picture, next.layout, next.colours, out));
    }
    return false;
}

}  // namespace

std::optional<CellKind> cell_kind_of(Encoding encoding) {
    const auto found = std::ranges::find(terminal_kinds, encoding, &TerminalKind::encoding);
    return found != terminal_kinds.end() ? found->cell : std::nullopt;
}

void append_frame(const FrameFormat& format, const Frame* shown, Frame& next, std::string& out) {
    if (shown && shown->picture == next.picture && shown->layout == next.layout &&
        shown->cell == next.cell) {
        next.patches = shown->patches;
        next.colours = shown->colours;
        return;
    }
    const std::size_t start = out.size();
    const bool is_shown_whole = append_changes(format, shown, next, out);
    if (format.sync == Sync::on && !is_shown_whole) {
        out.insert(start, begin_synchronized_update);
        out += end_synchronized_update;
    }
}

}  // namespace host
