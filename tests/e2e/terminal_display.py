"""The picture inside a terminal when there is no window system, as a person sees it: text cells
of 24-bit colours in a tmux pane, half blocks where they fit and denser cells after a resize, a
sixel image in an xterm, and the report in a terminal that can show none of them."""

import itertools
import os
import re
import signal
import time
import unicodedata
import unittest

import harness
import virtual_display
from pictures import CENTRE, PALETTE, SURFACE_HEIGHT, SURFACE_WIDTH, WHITE

COLOUR_KEYS = "0123456789YUIOP"
MOVES = {"w": (0, -1), "a": (-1, 0), "s": (0, 1), "d": (1, 0)}


def draw(keys):
    """The picture that typing `keys` leaves: its white dots and its background colour number."""
    (x, y), dots, background = CENTRE, set(), 0
    for key in keys.lower():
        if key in MOVES:
            x, y = x + MOVES[key][0], y + MOVES[key][1]
            if 0 <= x < SURFACE_WIDTH and 0 <= y < SURFACE_HEIGHT:
                dots.add((x, y))
        elif key.upper() in COLOUR_KEYS:
            background = COLOUR_KEYS.index(key.upper())
        elif key == " ":
            (x, y), dots = CENTRE, set()
    return dots, background


def first_few(differences):
    return list(itertools.islice(differences, 5))


# Text cells in tmux ----------------------------------------------------------------------------

# The dots of a cell of each kind of text cell: columns, rows.
CELL_SHAPES = {"half-blocks": (1, 2), "sextants": (2, 3), "braille": (2, 4)}
# The smallest panes, in cells, that show each kind (a border of at least a cell around the
# picture, but half a row for half blocks), in the order the program tries them.
SMALLEST_PANES = {"half-blocks": (322, 101), "sextants": (162, 69), "braille": (162, 52)}
# Where each dot of a sextant (BLOCK SEXTANT-n) and of a braille pattern (DOTS-n) sits in its
# cell, by its number in the character's Unicode name: (column, row).
SEXTANT_PLACES = {1: (0, 0), 2: (1, 0), 3: (0, 1), 4: (1, 1), 5: (0, 2), 6: (1, 2)}
BRAILLE_PLACES = {
    1: (0, 0), 2: (0, 1), 3: (0, 2), 4: (1, 0), 5: (1, 1), 6: (1, 2), 7: (0, 3), 8: (1, 3)
}
BLOCK_PLACES = {
    " ": set(),
    "\u2580": {(0, 0)},  # the upper half of a half block cell
    "\u2584": {(0, 1)},
    "\u258c": {(0, 0), (0, 1), (0, 2)},  # the left column of a sextant cell
    "\u2590": {(1, 0), (1, 1), (1, 2)},
}
CELL = re.compile(r"\x1b\[([0-9;]*)m|(.)", re.DOTALL)


def foreground_places(kind, character):
    """The places in its cell that `character` shows in the foreground colour, as its Unicode
    name tells; None for a character that is none of the kind's."""
    columns, rows = CELL_SHAPES[kind]
    if character == "\u2588":
        return {(x, y) for x in range(columns) for y in range(rows)}
    if character in BLOCK_PLACES:
        return BLOCK_PLACES[character]
    name = unicodedata.name(character, "")
    named = (("BLOCK SEXTANT-", SEXTANT_PLACES), ("BRAILLE PATTERN DOTS-", BRAILLE_PLACES))
    for prefix, places in named:
        if name.startswith(prefix) and len(places) == columns * rows:
            return {places[int(digit)] for digit in name[len(prefix) :]}
    if name == "BRAILLE PATTERN BLANK" and kind == "braille":
        return set()
    return None


def palette_256_colour(entry):
    """The colour of entry 16 to 255 of the 256-colour palette: its cube, then its grey ramp."""
    if entry >= 232:
        return (8 + 10 * (entry - 232)) * 0x010101
    levels = [0, 95, 135, 175, 215, 255]
    cube = entry - 16
    return levels[cube // 36] << 16 | levels[cube // 6 % 6] << 8 | levels[cube % 6]


def nearest_palette_256_colour(colour):
    """The colour of the entry of the palette's cube and grey ramp nearest to `colour`."""

    def distance(entry):
        shown = palette_256_colour(entry)
        return sum(((shown >> at & 0xFF) - (colour >> at & 0xFF)) ** 2 for at in (0, 8, 16))

    return palette_256_colour(min(range(16, 256), key=distance))


class MoreThanColours(Exception):
    """An SGR sequence on the pane that sets more than colours (bold, reverse video...)."""


def set_colours(parameters, foreground, background):
    """The colours after the SGR sequence with `parameters`; None is the terminal's default."""
    values = [int(value) if value else 0 for value in parameters.split(";")]
    while values:
        code, values = values[0], values[1:]
        if code in (38, 48) and values[:1] == [2] and len(values) >= 4:
            rgb = values[1] << 16 | values[2] << 8 | values[3]
            values = values[4:]
        elif code in (38, 48) and values[:1] == [5] and len(values) >= 2 and values[1] >= 16:
            rgb = palette_256_colour(values[1])
            values = values[2:]
        elif code in (0, 39, 49):
            foreground = None if code in (0, 39) else foreground
            background = None if code in (0, 49) else background
            continue
        else:
            raise MoreThanColours(f"the pane shows more than colours: SGR {parameters!r}")
        foreground, background = (rgb, background) if code == 38 else (foreground, rgb)
    return foreground, background


def cell_dots(kind, character, foreground, background):
    """The rows of dots of a cell of `kind` that shows `character` in these colours; the
    character itself for each dot when it is none of the kind's."""
    columns, rows = CELL_SHAPES[kind]
    places = foreground_places(kind, character)
    if places is None:
        return [[character] * columns] * rows
    return [
        [foreground if (x, y) in places else background for x in range(columns)]
        for y in range(rows)
    ]


ERASE = re.compile(rb"(?:\x1b\[([0-9;]*)m)?\x1b\[2J")


def erase_colour(output):
    """The background colour that the last erase of the whole screen in `output` erased with: that
    of an SGR sequence just before it, else the default (None)."""
    erases = list(ERASE.finditer(output))
    parameters = erases[-1].group(1) if erases else None
    return set_colours(parameters.decode(), None, None)[1] if parameters else None


def pane_dots(lines, width, kind, erased=None):
    """The dots the pane's cells of `kind` show, from its lines with their SGR sequences: rows of
    0xRRGGBB colours, None for the default colour, a character for one that shows no dots. Cells
    missing at the end of a line were not written since the screen was erased in the colour
    `erased`: blanks of that colour."""
    columns, rows = CELL_SHAPES[kind]
    foreground = background = None
    dots = []
    for line in lines:
        cells = []
        for match in CELL.finditer(line):
            parameters, character = match.groups()
            if character is None:
                foreground, background = set_colours(parameters, foreground, background)
                continue
            cells.append(cell_dots(kind, character, foreground, background))
        cells += [[[erased] * columns] * rows] * (width - len(cells))
        dots += [sum((cell[y] for cell in cells), []) for y in range(rows)]
    return dots


def picture_place(width, height, border=(1, 1)):
    """Where the picture sits in an area of `width` x `height` dots, as the panes here show it:
    pixels of n x n dots, n as large as leaves a border of at least one pixel and at least
    `border` dots, centred (the 4:3 shape needs at least 1610 dots across). Returns (left, top, n),
    n 0 when it does not fit."""
    n = min(
        width // (SURFACE_WIDTH + 2),
        height // (SURFACE_HEIGHT + 2),
        (width - 2 * border[0]) // SURFACE_WIDTH,
        (height - 2 * border[1]) // SURFACE_HEIGHT,
    )
    return (width - n * SURFACE_WIDTH) // 2, (height - n * SURFACE_HEIGHT) // 2, max(n, 0)


def shown_kind(columns, rows):
    """The kind of text cell the program picks by itself for a tmux pane of `columns` x `rows`:
    the first that fits, but sextants, which tmux leaves to the fonts of the terminal it is in;
    None when none does."""
    for kind, (smallest_columns, smallest_rows) in SMALLEST_PANES.items():
        if kind != "sextants" and columns >= smallest_columns and rows >= smallest_rows:
            return kind
    return None


def expected_dot(place, dots, white, colour, x, y):
    """The colour of dot (x, y) of the area with the picture at `place`: `white` for `dots`,
    `colour` elsewhere; None when there is no picture."""
    left, top, n = place
    if n == 0:
        return None
    pixel = ((x - left) // n, (y - top) // n)
    return white if x >= left and y >= top and pixel in dots else colour


def describe(colour):
    return f"{colour:06X}" if isinstance(colour, int) else repr(colour)


def pane_differences(terminal, dots, background, kind=None, shown=lambda colour: colour):
    """How the pane differs from the picture of white `dots` on the colour number `background`
    in its border, in cells of `kind` (by default the kind the program picks for the pane's size;
    nothing when none fits), each colour as `shown` turns it."""
    kind = kind or shown_kind(terminal.width, terminal.height)
    read_as = kind or "half-blocks"
    columns, rows = CELL_SHAPES[read_as]
    width, height = columns * terminal.width, rows * terminal.height
    try:
        erased = erase_colour(terminal.output())
        pane = pane_dots(terminal.screen_with_colours(), terminal.width, read_as, erased)
    except MoreThanColours as error:
        # What shows before the picture (a terminal's own message line, say) may have them; the
        # picture never does.
        return [str(error)]
    if len(pane) != height or any(len(row) != width for row in pane):
        return [f"the pane's cells are not {terminal.width}x{terminal.height}"]
    border = (1, 1) if read_as == "half-blocks" else (columns, rows)
    place = picture_place(width, height, border) if kind else (0, 0, 0)
    white, colour = shown(WHITE), shown(PALETTE[background])
    return first_few(
        f"dot ({x},{y}) is {describe(found)}, not {describe(expected)}"
        for y, row in enumerate(pane)
        for x, found in enumerate(row)
        if found != (expected := expected_dot(place, dots, white, colour, x, y))
    )


PANE = (330, 110)
# Keys typed at the terminal one by one, so that the pane gets small updates; the picture of each
# step is that of all keys so far.
PANE_STEPS = [
    ("D: the first dot, right of the centre", "d"),
    ("a line of dots, upper case alike", "DdD"),
    ("W, A and S move up, left and down", "wWaS"),
    ("a colour key: its colour everywhere outside the dots", "4"),
    ("off the left edge and back: nothing in the border", "a" * 168 + "www" + "d" * 12),
    ("another colour key over the trail", "Y"),
    ("Space clears the picture, the background stays", " "),
    ("after Space the pen starts at the centre", "ad"),
]
# Pane sizes in turn, the keys typed before each.
RESIZES = [
    ("twice as large: each pixel 2 x 2 dots", (650, 205), "ddwd5"),
    ("one column too narrow for half blocks: braille, tmux drawing no sextants", (321, 101), "w"),
    ("just large enough for half blocks: a border of one dot", (322, 101), "s"),
    ("too short for sextants: braille", (200, 55), "d"),
    ("too small for any text cells: nothing", (120, 40), ""),
    ("back to the first size", PANE, "a"),
]
SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]


class PaneChecks:
    """What the tests of text cells in a tmux pane check, for a unittest.TestCase."""

    def start(self, run, kind=None, shown=lambda colour: colour):
        """Lets the shell start the program; waits for the blank picture in cells of `kind` (by
        default the kind the pane's size gets), each colour as `shown` turns it."""
        run.start()
        run.program_pid()
        self.wait_for_picture(run.terminal, "", "the blank black picture at the start", kind, shown)
        self.assertTrue(run.terminal.is_on_alternate_screen(), "not on the alternate screen")
        self.assertFalse(run.terminal.is_cursor_shown(), "the cursor is shown over the picture")

    def wait_for_picture(self, terminal, keys, what, kind=None, shown=lambda colour: colour):
        """Waits until the pane shows the picture that typing `keys` leaves."""
        dots, background = draw(keys)
        harness.wait_for_no_differences(
            lambda: pane_differences(terminal, dots, background, kind, shown), what
        )

    def type_one_by_one(self, terminal, keys):
        for key in keys:
            terminal.type_text(key)

    def assert_main_screen_given_back(self, run):
        """Checks that the run ended as the start left the main screen: blank with the cursor top
        left, where the shell then writes its status line; and the settings and cursor back."""
        self.assertEqual(run.exit_status(), 0)
        rows = run.terminal.wait_for_screen(
            lambda rows: any(row.startswith("status=") for row in rows), "the status line"
        )
        self.assertEqual(rows, ["status=0"] + [""] * (len(rows) - 1), "not the blank main screen")
        self.assertFalse(run.terminal.is_on_alternate_screen(), "still on the alternate screen")
        self.assertTrue(run.terminal.is_cursor_shown(), "the cursor is left hidden")
        self.assertEqual(run.modes_after(), "same")
        self.assertEqual(run.processes_left(), [])

    def assert_report_and_main_screen_given_back(self, run):
        """Checks that the program ends with the report at once, waits for a key, and then leaves
        the terminal as it was."""
        started = time.monotonic()
        run.wait_at_prompt()
        elapsed = time.monotonic() - started
        self.assertRegex(run.terminal.screen()[1], harness.REPORT_ROW)
        self.assertLess(elapsed, QUICK_START, "the report came late")
        run.terminal.press("k")
        self.assertEqual(run.exit_status(), 0)
        self.assertEqual(run.modes_after(), "same")
        self.assertEqual(run.line_typed_after("next command"), b"next command")


    def assert_shows_dots_or_the_report(self, run, kind):
        """Starts the run and checks that keys draw in cells of `kind` and Q gives back the main
        screen; for kind None, that the program ends with the report."""
        if kind is None:
            run.start()
            self.assert_report_and_main_screen_given_back(run)
            return
        self.start(run, kind)
        run.terminal.type_text("ds")
        self.wait_for_picture(run.terminal, "ds", "two dots", kind)
        run.terminal.type_text("q")
        self.assert_main_screen_given_back(run)


class HalfBlocksTest(PaneChecks, unittest.TestCase):
    def test_keys_typed_one_by_one_show_the_picture_of_all_keys_and_q_ends(self):
        with harness.TerminalRun(columns=PANE[0], rows=PANE[1]) as run:
            self.start(run)
            typed = ""
            for name, keys in PANE_STEPS:
                self.type_one_by_one(run.terminal, keys)
                typed += keys
                self.wait_for_picture(run.terminal, typed, name)
            run.terminal.type_text("Q")
            self.assert_main_screen_given_back(run)

    def test_a_resized_pane_shows_the_whole_picture_in_its_new_size_or_nothing(self):
        with harness.TerminalRun(columns=PANE[0], rows=PANE[1]) as run:
            self.start(run)
            typed = ""
            for name, size, keys in RESIZES:
                self.type_one_by_one(run.terminal, keys)
                typed += keys
                run.terminal.resize(*size)
                self.wait_for_picture(run.terminal, typed, name)
            run.terminal.type_text("q")
            self.assert_main_screen_given_back(run)

    def test_q_and_signals_give_back_the_main_screen_as_the_start_left_it(self):
        ends = [("Q", lambda run: run.terminal.type_text("q"))] + [
            (number.name, lambda run, number=number: os.kill(run.program_pid(), number))
            for number in SIGNALS
        ]
        for name, end in ends:
            with self.subTest(name), harness.TerminalRun(columns=PANE[0], rows=PANE[1]) as run:
                self.start(run)
                run.terminal.type_text("d")
                self.wait_for_picture(run.terminal, "d", "the first dot")
                end(run)
                self.assert_main_screen_given_back(run)

    def test_keys_from_a_fifo_show_and_their_end_gives_back_the_main_screen(self):
        with harness.TerminalRun('"$PENTRAIL" <keys', columns=PANE[0], rows=PANE[1]) as run:
            writer = run.start_writing_to("keys")
            try:
                os.write(writer, b"dD2")
                self.wait_for_picture(run.terminal, "dD2", "the written keys")
            finally:
                os.close(writer)
            self.assert_main_screen_given_back(run)


# Sixel in xterm --------------------------------------------------------------------------------

# How far a colour may be off in each channel: a sixel colour register holds percentages.
SIXEL_TOLERANCE = 2
# Keys typed into the xterm first (as characters), and the one dot they draw, which locates the
# picture.
FIRST_KEYS, FIRST_DOT = "1d", (161, 100)
# Keys typed after those in turn, the picture of each step that of all keys so far.
SIXEL_STEPS = [
    ("a line and a turn, upper case alike", "DdwWa"),
    ("colour key Y", "y"),
    ("Space clears the picture, the background stays", " "),
    ("after Space the pen starts at the centre", "ad"),
]
X_KEY_NAMES = {" ": "space"}


def is_near(shown, expected):
    """Whether the colour `shown` is `expected` within the tolerance of each channel."""
    return all(
        abs((shown >> shift & 0xFF) - (expected >> shift & 0xFF)) <= SIXEL_TOLERANCE
        for shift in (0, 8, 16)
    )


def locate_picture(shot, dot):
    """Where the picture is, from the white square of its dot `dot`: (left, top, n) in pixels of
    the window, its pixels n x n. None when there is no white."""
    white = [
        (x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == WHITE
    ]
    if not white:
        return None
    left, top = min(x for x, _ in white), min(y for _, y in white)
    n = max(x for x, _ in white) - left + 1
    if len(white) != n * n:
        raise AssertionError(f"the one dot shows as {len(white)} white pixels, not a square")
    return left - dot[0] * n, top - dot[1] * n, n


def sixel_differences(run, shot, place, dots, background):
    """How the window differs from the picture at `place` of white `dots` on the colour number
    `background`, inside a border of that colour at least a pixel wide, the rest of the window in
    the xterm's own background."""
    left, top, n = place
    colour = PALETTE[background]
    width, height = SURFACE_WIDTH * n, SURFACE_HEIGHT * n

    def difference(x, y):
        shown = shot.pixel(x, y)
        if left <= x < left + width and top <= y < top + height:
            pixel = ((x - left) // n, (y - top) // n)
            expected = WHITE if pixel in dots else colour
            if is_near(shown, expected):
                return None
            return f"picture pixel {pixel} is {shown:06X}, not {expected:06X}"
        in_border = left - n <= x < left + width + n and top - n <= y < top + height + n
        if is_near(shown, colour) or (not in_border and shown == run.BACKGROUND):
            return None
        return f"window pixel ({x},{y}) outside the picture is {shown:06X}"

    return first_few(
        found for y in range(shot.height) for x in range(shot.width) if (found := difference(x, y))
    )


def main_screen_differences(run, shot):
    """How the window differs from the main screen blank but for the shell's status line in the
    first row of cells and the cursor at the start of the second."""
    _, status_top, _, row_height = run.cell_rectangle(0, 0)
    cursor_left, cursor_top, cursor_width, _ = run.cell_rectangle(0, 1)

    def allowed(x, y):
        if cursor_left <= x < cursor_left + cursor_width and 0 <= y - cursor_top < row_height:
            return {run.CURSOR}
        if 0 <= y - status_top < row_height:
            return {run.BACKGROUND, run.FOREGROUND}
        return {run.BACKGROUND}

    status_row = range(status_top, status_top + row_height)
    has_status = any(
        shot.pixel(x, y) == run.FOREGROUND for y in status_row for x in range(shot.width)
    )
    return first_few(
        itertools.chain(
            [] if has_status else ["no status line at the top"],
            (
                f"({x},{y}) is {shot.pixel(x, y):06X}"
                for y in range(shot.height)
                for x in range(shot.width)
                if shot.pixel(x, y) not in allowed(x, y)
            ),
        )
    )


def border_widths(shot, place, colour):
    """How far the border of `colour` reaches out from the middle of each side of the picture at
    `place`, in pixels."""
    left, top, n = place
    width, height = SURFACE_WIDTH * n, SURFACE_HEIGHT * n
    middle_x, middle_y = left + width // 2, top + height // 2

    def reach(x, y, step_x, step_y):
        pixels = 0
        while 0 <= x < shot.width and 0 <= y < shot.height and is_near(shot.pixel(x, y), colour):
            x, y, pixels = x + step_x, y + step_y, pixels + 1
        return pixels

    return {
        "left": reach(left - 1, middle_y, -1, 0),
        "right": reach(left + width, middle_y, 1, 0),
        "top": reach(middle_x, top - 1, 0, -1),
        "bottom": reach(middle_x, top + height, 0, 1),
    }


class SixelTest(virtual_display.DisplayTestCase):
    def run_in_xterm(self):
        return virtual_display.XtermRun(self.display, f"sixel test {self.id()}")

    def start_and_locate_picture(self, run):
        """Starts the program, types the first keys and returns where the picture is."""
        run.start()
        run.program_pid()
        corner = run.cell_rectangle(0, 0)[:2]
        harness.wait_until(
            lambda: is_near(self.display.screenshot(run.window).pixel(*corner), PALETTE[0]),
            "the blank black picture at the start",
        )
        self.type(run, FIRST_KEYS)
        place = harness.wait_until(
            lambda: locate_picture(self.display.screenshot(run.window), FIRST_DOT),
            "the first dot",
        )
        self.wait_for_picture(run, place, FIRST_KEYS, "the first dot alone on its background")
        return place

    def type(self, run, keys):
        self.display.press(run.window, *(X_KEY_NAMES.get(key, key) for key in keys))

    def wait_for_picture(self, run, place, keys, what):
        dots, background = draw(keys)
        harness.wait_for_no_differences(
            lambda: sixel_differences(
                run, self.display.screenshot(run.window), place, dots, background
            ),
            what,
        )

    def test_keys_draw_white_dots_on_the_background_and_q_gives_back_the_main_screen(self):
        with self.run_in_xterm() as run:
            place = self.start_and_locate_picture(run)
            typed = FIRST_KEYS
            for name, keys in SIXEL_STEPS:
                self.type(run, keys)
                typed += keys
                self.wait_for_picture(run, place, typed, name)
            self.type(run, "q")
            self.assertEqual(run.exit_status(), 0)
            harness.wait_for_no_differences(
                lambda: main_screen_differences(run, self.display.screenshot(run.window)),
                "the main screen after Q",
            )
            self.assertEqual(run.modes_after(), "same")

    def test_the_picture_sits_centred_in_its_border_and_nothing_scrolls(self):
        with self.run_in_xterm() as run:
            place = self.start_and_locate_picture(run)
            shot = self.display.screenshot(run.window)
            widths = border_widths(shot, place, PALETTE[draw(FIRST_KEYS)[1]])
            is_even = abs(widths["left"] - widths["right"]) <= 1
            is_even = is_even and abs(widths["top"] - widths["bottom"]) <= 1
            self.assertTrue(is_even, f"the border around the picture is uneven: {widths}")
            self.type(run, "q")
            self.assertEqual(run.exit_status(), 0)


# The report ------------------------------------------------------------------------------------

# Terminals that answer at once but show no images and are too small for any text cells.
SMALL_TERMINALS = [
    ("80 x 24", 80, 24),
    ("one column too narrow for braille", 161, 101),
    ("one row too short for braille", 321, 51),
]
# The second the program waits for answers that do not come: a report that waited for them comes no
# earlier, however fast the machine.
QUICK_START = 1.0


class ReportTest(PaneChecks, unittest.TestCase):
    def test_a_terminal_too_small_for_the_picture_gets_the_report_at_once(self):
        for name, columns, rows in SMALL_TERMINALS:
            with self.subTest(name), harness.TerminalRun(columns=columns, rows=rows) as run:
                run.start()
                self.assert_report_and_main_screen_given_back(run)


if __name__ == "__main__":
    unittest.main()
