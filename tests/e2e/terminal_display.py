"""The picture inside a terminal when there is no window system, as a person sees it: half blocks
of 24-bit colours in a tmux pane, a sixel image in an xterm, and the report in a terminal that can
show neither."""

import itertools
import os
import re
import signal
import time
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


def wait_for_no_differences(differences, what):
    """Polls `differences()` until it finds none; fails with the last it found."""
    last = []

    def is_same():
        last[:] = differences()
        return not last

    try:
        harness.wait_until(is_same, what)
    except AssertionError as error:
        raise AssertionError(f"{error}; still differs: {last}") from None


# Half blocks in tmux ---------------------------------------------------------------------------

# What each character of a cell shows of its foreground and background: the upper dot's colour,
# then the lower dot's.
CELL_DOTS = {
    " ": lambda foreground, background: (background, background),
    "\u2580": lambda foreground, background: (foreground, background),
    "\u2584": lambda foreground, background: (background, foreground),
    "\u2588": lambda foreground, background: (foreground, foreground),
}
CELL = re.compile(r"\x1b\[([0-9;]*)m|(.)", re.DOTALL)


def set_colours(parameters, foreground, background):
    """The colours after the SGR sequence with `parameters`; None is the terminal's default."""
    values = [int(value) if value else 0 for value in parameters.split(";")]
    while values:
        code, values = values[0], values[1:]
        if code in (38, 48) and values[:1] == [2] and len(values) >= 4:
            rgb = values[1] << 16 | values[2] << 8 | values[3]
            foreground, background = (rgb, background) if code == 38 else (foreground, rgb)
            values = values[4:]
        elif code in (0, 39, 49):
            foreground = None if code in (0, 39) else foreground
            background = None if code in (0, 49) else background
        else:
            raise AssertionError(f"the pane shows more than colours: SGR {parameters!r}")
    return foreground, background


def pane_dots(lines, width):
    """The dots the pane's cells show, two stacked in each, from its lines with their SGR
    sequences: rows of 0xRRGGBB colours, None for the default colour, a character for one that
    shows no dots. Cells missing at the end of a line were never written: default blanks."""
    foreground = background = None
    rows = []
    for line in lines:
        upper, lower = [], []
        for match in CELL.finditer(line):
            parameters, character = match.groups()
            if character is None:
                foreground, background = set_colours(parameters, foreground, background)
                continue
            shown = CELL_DOTS.get(character, lambda *_: (character, character))
            top, bottom = shown(foreground, background)
            upper.append(top)
            lower.append(bottom)
        blanks = [None] * (width - len(upper))
        rows += [upper + blanks, lower + blanks]
    return rows


def picture_place(width, height):
    """Where the picture sits in an area of `width` x `height` dots, as the panes here show it:
    pixels of n x n dots, n as large as leaves a border of at least one pixel, centred (the 4:3
    shape needs at least 1610 columns). Returns (left, top, n), n 0 when it does not fit."""
    n = min(width // (SURFACE_WIDTH + 2), height // (SURFACE_HEIGHT + 2))
    return (width - n * SURFACE_WIDTH) // 2, (height - n * SURFACE_HEIGHT) // 2, n


def expected_dot(place, dots, background, x, y):
    """The colour of dot (x, y) of the area with the picture at `place`."""
    left, top, n = place
    if n == 0:
        return None
    pixel = ((x - left) // n, (y - top) // n)
    return WHITE if x >= left and y >= top and pixel in dots else PALETTE[background]


def describe(colour):
    return f"{colour:06X}" if isinstance(colour, int) else repr(colour)


def pane_differences(terminal, dots, background):
    """How the pane differs from the picture of white `dots` on the colour number `background`
    in its border (nothing, when the pane is too small for the picture)."""
    width, height = terminal.width, 2 * terminal.height
    shown = pane_dots(terminal.screen_with_colours(), width)
    if len(shown) != height or any(len(row) != width for row in shown):
        return [f"the pane's cells are not {terminal.width}x{terminal.height}"]
    place = picture_place(width, height)
    return first_few(
        f"dot ({x},{y}) is {describe(colour)}, not {describe(expected)}"
        for y, row in enumerate(shown)
        for x, colour in enumerate(row)
        if colour != (expected := expected_dot(place, dots, background, x, y))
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
    ("one column too narrow: nothing", (321, 101), ""),
    ("just large enough: a border of one dot", (322, 101), "s"),
    ("far too small: nothing", (200, 80), ""),
    ("back to the first size", PANE, "a"),
]
SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]


class HalfBlocksTest(unittest.TestCase):
    def start(self, run):
        run.start()
        run.program_pid()
        self.wait_for_picture(run.terminal, "", "the blank black picture at the start")
        self.assertTrue(run.terminal.is_on_alternate_screen(), "not on the alternate screen")
        self.assertFalse(run.terminal.is_cursor_shown(), "the cursor is shown over the picture")

    def wait_for_picture(self, terminal, keys, what):
        """Waits until the pane shows the picture that typing `keys` leaves."""
        dots, background = draw(keys)
        wait_for_no_differences(lambda: pane_differences(terminal, dots, background), what)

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
        wait_for_no_differences(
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
            wait_for_no_differences(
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

# Terminals that answer at once but show no images and are too small for half blocks.
SMALL_TERMINALS = [("80 x 24", 80, 24), ("321 x 101", 321, 101), ("322 x 100", 322, 100)]
# Much less than the second the program waits for answers that do not come.
QUICK_START = 0.5


class ReportTest(unittest.TestCase):
    def test_a_terminal_too_small_for_the_picture_gets_the_report_at_once(self):
        for name, columns, rows in SMALL_TERMINALS:
            with self.subTest(name), harness.TerminalRun(columns=columns, rows=rows) as run:
                started = time.monotonic()
                run.start()
                run.wait_at_prompt()
                elapsed = time.monotonic() - started
                screen = run.terminal.screen()
                self.assertRegex(screen[1], harness.REPORT_ROW)
                self.assertLess(elapsed, QUICK_START, "the report came late")
                run.terminal.press("k")
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.line_typed_after("next command"), b"next command")


if __name__ == "__main__":
    unittest.main()
