/*
 * Checks the decisions made before a picture is drawn on a terminal: which encoding to use, how
 * many dots it offers, where the scaled picture sits among them and how many colours may be used.
 * For the choice of encoding, a display kind goes through encodings_for to a list of candidates,
 * and encoding_for picks one by capabilities, tmux and terminal size, or gives nullopt when none
 * will do. Space, layout and colour depth are checked separately, each from inputs written out in
 * a table or call. The tests share no state, so rows can be added to one table without affecting
 * another test.
 */
#include "host/terminal_picture/terminal_picture.hpp"

#include <gtest/gtest.h>

namespace {

using host::Capabilities;
using host::ColourDepth;
using host::DisplayKind;
using host::Encoding;
using host::TerminalSize;

TEST(TerminalEncoding, PrefersKittyThenSixelThenHalfBlocksAsFarAsTheTerminalAllows) {
    const host::TerminalSize big_with_pixels{330, 110, 2640, 2200};
    // Zero pixels means the terminal did not tell its pixel size, so an image cannot be measured
    // against it. Half blocks need only the cell counts: 330x110 cells are 330x220 dots, enough
    // for a 320x200 picture.
    const host::TerminalSize big_without_pixels{330, 110, 0, 0};
    // Cells of 8x16 pixels leave room for a 320x200 image, but as text even braille gets only
    // 160x96 dots here. An encoding is therefore possible only if the terminal takes images.
    const host::TerminalSize small_with_pixels{80, 24, 640, 384};
    // The same cell counts with cells of 2x4 pixels: 160 pixels across cannot hold 320 picture
    // columns, so sixel support alone does not help.
    const host::TerminalSize tiny{80, 24, 160, 96};
    struct Row {
        const char* name;
        host::Capabilities capabilities;
        bool is_inside_tmux;
        host::TerminalSize size;
        std::optional<Encoding> encoding;
    };
    const Row rows[] = {
        {"kitty", {true, true, false, true}, false, small_with_pixels, Encoding::kitty_graphics},
        {"kitty inside tmux falls back to sixel",
         {true, true, false, true},
         true,
         small_with_pixels,
         Encoding::sixel},
        {"sixel", {false, true, false, true}, false, small_with_pixels, Encoding::sixel},
        {"no pixel size: no image",
         {true, true, false, true},
         false,
         big_without_pixels,
         Encoding::half_blocks},
        {"half blocks in a big terminal", {}, false, big_with_pixels, Encoding::half_blocks},
        {"a small plain terminal shows nothing", {}, false, small_with_pixels, std::nullopt},
        {"an image too small for the picture",
         {false, true, false, true},
         false,
         tiny,
         std::nullopt},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, as all rows fail at the same source line. EXPECT
        // instead of ASSERT lets the remaining rows run after a failure.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::encoding_for(host::encodings_for(DisplayKind::automatic), row.capabilities,
                                     row.is_inside_tmux, row.size),
                  row.encoding);
    }
}

// Text cells need a border of a whole cell but for half blocks, which need only half a row; the
// terminal here draws sextants itself.
TEST(TerminalEncoding, FallsFromHalfBlocksToSextantsToBrailleAsTheTerminalShrinks) {
    struct Row {
        const char* name;
        TerminalSize size;
        std::optional<Encoding> encoding;
    };
    // The limits follow from 320x200 dots plus the border. Half blocks need 322x202 dots, so 322
    // columns and 101 rows. Sextants, 2x3 dots a cell, need 324x206: 162 columns, and 69 rows
    // since 68 give only 204. Braille, 2x4 dots a cell, needs 324x208: 162 columns and 52 rows.
    // Sextants and braille share the column limit, so at 161 columns neither is left to fall back
    // to.
    const Row rows[] = {
        {"half blocks just fit", {322, 101}, Encoding::half_blocks},
        {"one column too narrow for half blocks", {321, 101}, Encoding::sextants},
        {"one row too short for half blocks", {322, 100}, Encoding::sextants},
        {"sextants just fit", {162, 69}, Encoding::sextants},
        {"one column too narrow for sextants", {161, 69}, std::nullopt},
        {"one row too short for sextants", {162, 68}, Encoding::braille},
        {"a maximised terminal over SSH", {200, 55}, Encoding::braille},
        {"braille just fits", {162, 52}, Encoding::braille},
        {"one row too short for braille", {162, 51}, std::nullopt},
        {"an ordinary terminal", {80, 24}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::encoding_for(host::encodings_for(DisplayKind::automatic),
                                     {.draws_sextants = true}, false, row.size),
                  row.encoding);
    }
}

// Sextants, which few fonts have, only from terminals that draw them; text cells only where the
// terminal may decode UTF-8, as it said or, where it did not, as the locale suggests.
TEST(TerminalEncoding, ShowsTextCellsOnlyInCharactersTheTerminalShows) {
    // 165 columns are too few for half blocks but give 330x216 sextant dots and 330x288 braille
    // dots, so size rules out neither and the characters decide. The pixel size is there for the
    // sixel row.
    const TerminalSize both_fit{165, 72, 1320, 1224};
    struct Row {
        const char* name;
        DisplayKind kind;
        Capabilities capabilities;
        std::optional<Encoding> encoding;
    };
    // The ability to draw sextants matters to the automatic choice only: a user who names sextants
    // gets them without it. Single-byte decoding rules out braille even when named, but not sixel,
    // whose data is plain ASCII.
    const Row rows[] = {
        {"a terminal that draws from fonts", DisplayKind::automatic, {}, Encoding::braille},
        {"a terminal that draws sextants itself",
         DisplayKind::automatic,
         {.draws_sextants = true, .decoding = host::Decoding::utf8},
         Encoding::sextants},
        {"sextants named by the user", DisplayKind::sextants, {}, Encoding::sextants},
        {"a terminal of single bytes",
         DisplayKind::automatic,
         {.draws_sextants = true, .decoding = host::Decoding::single_bytes},
         std::nullopt},
        {"braille named in a terminal of single bytes",
         DisplayKind::braille,
         {.decoding = host::Decoding::single_bytes},
         std::nullopt},
        {"sixel in a terminal of single bytes",
         DisplayKind::automatic,
         {.sixel = true, .decoding = host::Decoding::single_bytes},
         Encoding::sixel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            host::encoding_for(host::encodings_for(row.kind), row.capabilities, false, both_fit),
            row.encoding);
    }
}

TEST(TerminalEncoding, ShowsEveryKindButNoneInAWindowOrOnTheTerminal) {
    for (const host::DisplayKindRow& row : host::display_kinds) {
        SCOPED_TRACE(row.name);
        // Each kind must lead to a window, to at least one terminal encoding, or to both; only
        // none may lead to neither. A kind added to the table without a way to show it fails here.
        EXPECT_EQ(host::may_use_window(row.kind) || !host::encodings_for(row.kind).empty(),
                  row.kind != DisplayKind::none);
    }
}

TEST(TerminalEncoding, GivesEachTerminalKindItsOwnEncodingAndAutoThemAll) {
    const std::span<const Encoding> every = host::encodings_for(DisplayKind::automatic);
    // Stops the test if the sizes differ, because the loop indexes terminal_kinds by positions in
    // the other list.
    ASSERT_EQ(every.size(), host::terminal_kinds.size());
    for (std::size_t index = 0; index < every.size(); ++index) {
        const host::TerminalKind& row = host::terminal_kinds[index];
        SCOPED_TRACE(static_cast<int>(row.kind));
        // Compares position by position, so the order of terminal_kinds is also the order of
        // preference of the automatic choice. Reordering that table changes which encoding is
        // tried first.
        EXPECT_EQ(every[index], row.encoding);
        const std::span<const Encoding> own = host::encodings_for(row.kind);
        // Must hold before front() below, which is undefined on an empty span.
        ASSERT_EQ(own.size(), 1U);
        EXPECT_EQ(own.front(), row.encoding);
        EXPECT_EQ(host::cell_kind_of(row.encoding), row.cell);
    }
}

TEST(TerminalEncoding, TakesOnlyTheKindTheUserChose) {
    // Claims both image protocols, so a row that expects another encoding shows that the user's
    // choice outweighs what the terminal could do.
    const Capabilities everything{.kitty_graphics = true, .sixel = true, .answered = true};
    const TerminalSize big{330, 110, 2640, 2200};
    struct Row {
        const char* name;
        DisplayKind kind;
        Capabilities capabilities;
        TerminalSize size;
        std::optional<Encoding> encoding;
    };
    // A named kind has no fallback: when the terminal lacks the protocol or is too small, the
    // result is nullopt even if another encoding would fit. The sizes sit at the limits, 321
    // columns being one short for half blocks and 68 rows one short for sextants.
    const Row rows[] = {
        {"kitty", DisplayKind::kitty, everything, big, Encoding::kitty_graphics},
        {"kitty where the terminal did not answer for it",
         DisplayKind::kitty,
         {.sixel = true, .answered = true},
         big,
         std::nullopt},
        {"sixel before kitty", DisplayKind::sixel, everything, big, Encoding::sixel},
        {"sixel where the terminal did not answer for it",
         DisplayKind::sixel,
         {.kitty_graphics = true, .answered = true},
         big,
         std::nullopt},
        {"half blocks before images", DisplayKind::half_blocks, everything, big,
         Encoding::half_blocks},
        {"half blocks in a terminal too small for them",
         DisplayKind::half_blocks,
         {},
         {321, 101},
         std::nullopt},
        {"sextants in a terminal large enough for half blocks",
         DisplayKind::sextants,
         {},
         big,
         Encoding::sextants},
        {"sextants in a terminal too small for them",
         DisplayKind::sextants,
         {},
         {162, 68},
         std::nullopt},
        {"braille in a terminal large enough for sextants",
         DisplayKind::braille,
         {},
         {162, 69},
         Encoding::braille},
        {"a window is no terminal's", DisplayKind::window, everything, big, std::nullopt},
        {"none", DisplayKind::none, everything, big, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            host::encoding_for(host::encodings_for(row.kind), row.capabilities, false, row.size),
            row.encoding);
    }
}

TEST(TerminalEncoding, PlacesTextCellsInAWholeCellOfBorder) {
    struct Row {
        const char* name;
        Encoding encoding;
        TerminalSize size;
        host::Layout layout;
    };
    // A layout lists the two scale factors, then the left, top, right and bottom borders in dots.
    // For sextants in 162x69 cells there are 324x207 dots: 4 spare columns split 2 and 2, and 7
    // spare rows split 3 and 4, the odd one going to the bottom. Braille in 200x55 cells has
    // 400x220 dots, hence borders of 40 and 10.
    const Row rows[] = {
        {"sextants, the smallest", Encoding::sextants, {162, 69}, {1, 1, 2, 3, 2, 4}},
        {"sextants, a column more", Encoding::sextants, {163, 69}, {1, 1, 3, 3, 3, 4}},
        {"braille, the smallest", Encoding::braille, {162, 52}, {1, 1, 2, 4, 2, 4}},
        {"braille in a maximised terminal", Encoding::braille, {200, 55}, {1, 1, 40, 10, 40, 10}},
        {"half blocks, the smallest", Encoding::half_blocks, {322, 101}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::layout_for(row.encoding, row.size), row.layout);
    }
}

TEST(TerminalColours, Takes24BitColoursOnlyWhereTheTerminalSaysSo) {
    const Capabilities answered{.answered = true};
    struct Row {
        const char* name;
        host::ColourEnvironment environment;
        Capabilities capabilities;
        ColourDepth depth;
    };
    // The Linux console comes first and gets 16 colours whatever COLORTERM says. Inside GNU screen
    // COLORTERM is ignored, while terminfo and the terminal's replies still count. With no
    // evidence for direct colour the result is the 256-colour palette, even when the terminal did
    // not answer.
    const Row rows[] = {
        {"COLORTERM truecolor", {.colorterm = "truecolor"}, answered, ColourDepth::direct},
        {"COLORTERM 24bit", {.colorterm = "24bit"}, answered, ColourDepth::direct},
        {"COLORTERM of something else", {.colorterm = "yes"}, answered, ColourDepth::palette_256},
        {"COLORTERM passed on by GNU screen",
         {.colorterm = "truecolor", .is_inside_gnu_screen = true},
         answered,
         ColourDepth::palette_256},
        {"terminfo", {.terminfo_has_direct_colour = true}, answered, ColourDepth::direct},
        {"terminfo inside GNU screen",
         {.is_inside_gnu_screen = true, .terminfo_has_direct_colour = true},
         answered,
         ColourDepth::direct},
        {"the replies", {}, {.answered = true, .direct_colour = true}, ColourDepth::direct},
        {"the replies of tmux inside GNU screen",
         {.colorterm = "truecolor", .is_inside_gnu_screen = true},
         {.answered = true, .direct_colour = true},
         ColourDepth::direct},
        {"nothing says so: GNU screen",
         {.is_inside_gnu_screen = true},
         answered,
         ColourDepth::palette_256},
        {"no answer", {}, {}, ColourDepth::palette_256},
        {"the Linux console", {.is_linux_console = true}, {}, ColourDepth::console_16},
        {"the Linux console with a COLORTERM passed on",
         {.colorterm = "truecolor", .is_linux_console = true},
         answered,
         ColourDepth::console_16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::colour_depth_for(row.environment, row.capabilities), row.depth);
    }
}

TEST(TerminalEncoding, KeepsImagesOffTheLastRowAndCountsHalfCells) {
    const host::TerminalSize size{100, 40, 800, 640};
    // Cells are 8x16 pixels, and 39 of the 40 rows give 624 pixels, already 104 whole bands of
    // six, so nothing more is cut.
    EXPECT_EQ(host::space_for(Encoding::sixel, size), (host::Size{800, 624}));
    // xterm counts its inner border of 2 pixels into the size: the text area is 80 cells of 6x13.
    // 23 rows of 13 pixels are 299; the sixel image takes the 49 whole bands of six rows in them.
    EXPECT_EQ(host::space_for(Encoding::sixel, {80, 24, 484, 316}), (host::Size{480, 294}));
    // Kitty images come in no bands, so all 299 pixel rows above the last text row stay usable,
    // against 294 for sixel.
    EXPECT_EQ(host::space_for(Encoding::kitty_graphics, {80, 24, 484, 316}),
              (host::Size{480, 299}));
    // Text cells use the last row too: 40 rows give 80, 120 or 160 dots at 2, 3 or 4 dots a cell.
    EXPECT_EQ(host::space_for(Encoding::half_blocks, size), (host::Size{100, 80}));
    EXPECT_EQ(host::space_for(Encoding::sextants, size), (host::Size{200, 120}));
    EXPECT_EQ(host::space_for(Encoding::braille, size), (host::Size{200, 160}));
}

TEST(TerminalEncoding, HoldsTheSpaceToTheLargestScreenWhateverSizeTheTerminalSays) {
    const host::Size largest{7680, 4320};
    struct Row {
        const char* name;
        Encoding encoding;
        TerminalSize size;
        host::Size space;
    };
    // The 8K row reaches the limit exactly: rows of 20 pixels, 216 of them without the last, make
    // 4320. In the wide strip only the width is cut, as 39 rows of 10 pixels make 390, a multiple
    // of six. Braille would have 131070x262140 dots, so the limit holds for text cells as well.
    const Row rows[] = {
        {"an 8K screen", Encoding::kitty_graphics, {640, 217, 7680, 4340}, largest},
        {"the most pixels a terminal can say",
         Encoding::kitty_graphics,
         {120, 40, 65535, 65535},
         largest},
        {"a wide strip", Encoding::sixel, {120, 40, 65535, 400}, {7680, 390}},
        {"the most cells a terminal can say", Encoding::braille, {65535, 65535}, largest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host::space_for(row.encoding, row.size), row.space);
        const std::optional<host::Layout> layout = host::layout_for(row.encoding, row.size);
        // The layout is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(layout);
        EXPECT_LE(layout->width(), largest.width);
        EXPECT_LE(layout->height(), largest.height);
    }
}

}  // namespace
