"""The denser text cells as a person sees them: sextants and braille in tmux panes just large
enough for them, panes just too small for each kind falling to the next (tmux, which leaves
characters to the fonts of its terminal, gets braille where both fit), the kind that real
terminals get by what they draw and decode, and the colours that GNU screen (inside tmux) and
xterm show."""

import shlex
import unittest

import harness
import terminal_display
import virtual_display
from terminal_display import PALETTE, SMALLEST_PANES, nearest_palette_256_colour

# Keys typed one by one, the picture checked after each of them, but for the walks to the edges,
# checked where they end; the picture of each step is that of all keys so far. The picture's
# edges fall inside cells: its last pixel row shares a row of sextants with the border.
FIRST_KEYS = "ddDdWwaAsS"
STEPS = [(f"key {number} of {FIRST_KEYS}", key) for number, key in enumerate(FIRST_KEYS, 1)]
STEPS += [
    ("a colour key: its colour everywhere outside the dots", "4"),
    ("to the bottom row and off it and back: nothing in the border", "s" * 99 + "sdw"),
    ("to the left column, off it and back", "a" * 162 + "awd"),
    ("another colour key over the trail", "Y"),
    ("Space clears the picture, the background stays", " "),
    ("after Space the pen starts at the centre", "a"),
    ("and draws again", "d"),
]
# Panes one cell too small for a kind, and what they show instead.
TOO_SMALL = [
    ("one column too narrow for half blocks: braille, as tmux draws no sextants",
     (321, 101), "braille"),
    ("one row too short for sextants: braille", (162, 68), "braille"),
    ("one row too short for braille: the report", (162, 51), None),
    ("one column too narrow for sextants and braille: the report", (161, 69), None),
]
# GNU screen, as a new user starts it: a UTF-8 locale, screen's own settings; in a terminal that
# says nothing of its colours, and in one that sets COLORTERM, which screen passes on.
SCREEN_COMMANDS = [
    ("no COLORTERM", 'LANG=C.UTF-8 screen -q "$PENTRAIL"'),
    ("COLORTERM passed on", 'COLORTERM=truecolor LANG=C.UTF-8 screen -q "$PENTRAIL"'),
]
COLOUR_KEYS = "0123456789YUIOP"
# What the program writes into a terminal, kept by script(1) between the terminal and the program,
# which passes on the terminal's answers.
LOGGED_COMMAND = "script -qfc {command} typescript"
# A terminal where sextants and braille both fit.
BOTH_FIT = (165, 72)
# The UTF-8 bytes that start sextants (U+1FB00 to U+1FB3B) and braille patterns (U+2800 to U+28FF).
SEXTANT_START = b"\xf0\x9f\xac"
BRAILLE_STARTS = (b"\xe2\xa0", b"\xe2\xa1", b"\xe2\xa2", b"\xe2\xa3")


class DenseCellsTest(terminal_display.PaneChecks, unittest.TestCase):
    def test_panes_just_large_enough_show_each_kind_dot_for_dot_after_each_key(self):
        for kind in ("sextants", "braille"):
            columns, rows = SMALLEST_PANES[kind]
            # tmux draws no sextants itself: they are shown where they are named.
            command = f'"$PENTRAIL" --display={kind}'
            pane = harness.TerminalRun(command, columns=columns, rows=rows)
            with self.subTest(kind), pane as run:
                self.start(run, kind)
                typed = ""
                for name, keys in STEPS:
                    self.type_one_by_one(run.terminal, keys)
                    typed += keys
                    self.wait_for_picture(run.terminal, typed, name, kind)
                run.terminal.type_text("q")
                self.assert_main_screen_given_back(run)

    def test_a_pane_too_small_for_a_kind_shows_the_next_or_the_report(self):
        for name, (columns, rows), kind in TOO_SMALL:
            with self.subTest(name), harness.TerminalRun(columns=columns, rows=rows) as run:
                self.assert_shows_dots_or_the_report(run, kind)


class ColoursTest(terminal_display.PaneChecks, virtual_display.DisplayTestCase):
    def test_gnu_screen_in_tmux_shows_the_nearest_entries_of_the_256_colour_palette(self):
        columns, rows = SMALLEST_PANES["braille"]
        shown = nearest_palette_256_colour
        for name, command in SCREEN_COMMANDS:
            pane = harness.TerminalRun(command, columns=columns, rows=rows)
            with self.subTest(name), pane as run:
                run.start()
                self.wait_for_picture(run.terminal, "", "the blank picture", "braille", shown)
                typed = "dwd"
                run.terminal.type_text(typed)
                for key in COLOUR_KEYS:
                    run.terminal.type_text(key)
                    typed += key
                    what = f"colour key {key}"
                    self.wait_for_picture(run.terminal, typed, what, "braille", shown)
                run.terminal.type_text("q")
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")

    def test_tmux_keeps_the_24_bit_colours(self):
        columns, rows = SMALLEST_PANES["braille"]
        with harness.TerminalRun(columns=columns, rows=rows) as run:
            self.start(run, "braille")
            run.terminal.type_text("1d")
            # Blue is 0000AA itself, not the palette's nearest 0000AF.
            self.wait_for_picture(run.terminal, "1d", "a dot on blue", "braille")
            run.terminal.type_text("q")
            self.assert_main_screen_given_back(run)

    def test_xterm_shows_the_24_bit_colours_themselves(self):
        columns, rows = SMALLEST_PANES["braille"]
        command = '"$PENTRAIL" --display=braille'
        title = f"colours test {self.id()}"
        with virtual_display.XtermRun(self.display, title, command, columns, rows) as run:
            run.start()
            run.program_pid()
            corner = run.cell_rectangle(0, 0)[:2]
            harness.wait_until(
                lambda: self.display.screenshot(run.window).pixel(*corner) == PALETTE[0],
                "the blank black picture at the start",
            )
            blue, nearest_blue = PALETTE[1], nearest_palette_256_colour(PALETTE[1])
            self.assertNotEqual(blue, nearest_blue)
            self.display.press(run.window, "1")

            def colours_once_blue():
                shot = self.display.screenshot(run.window)
                shown = {shot.pixel(x, y) for y in range(shot.height) for x in range(shot.width)}
                return shown if blue in shown else None

            colours = harness.wait_until(colours_once_blue, "the blue picture")
            self.assertNotIn(nearest_blue, colours)
            self.display.press(run.window, "q")
            self.assertEqual(run.exit_status(), 0)
            self.assertEqual(run.modes_after(), "same")


def text_cells_written(run):
    """The kind of text cells in what the program wrote so far, "report" for the report, or None."""
    try:
        with open(run.path("typescript"), "rb") as typescript:
            written = typescript.read()
    except FileNotFoundError:
        return None
    if harness.PROMPT.encode() in written:
        return "report"
    if SEXTANT_START in written:
        return "sextants"
    return "braille" if any(start in written for start in BRAILLE_STARTS) else None


class KindByTerminalTest(virtual_display.DisplayTestCase):
    def test_each_terminal_gets_the_cells_it_draws_in_the_characters_it_decodes(self):
        def xfce(command):
            return virtual_display.XfceTerminalRun(
                self.display, f"kind test {self.id()}", command, *BOTH_FIT
            )

        def xterm_of_8_bit_characters(command):
            options = ["-xrm", "XTerm*locale: false", "+u8"]
            return virtual_display.XtermRun(
                self.display, f"kind test {self.id()}", command, *BOTH_FIT, options
            )

        rows = [
            ("VTE, which draws sextants itself", xfce, '"$PENTRAIL"', "sextants"),
            ("VTE, which decodes UTF-8, under LC_ALL=C", xfce, 'LC_ALL=C "$PENTRAIL"', "sextants"),
            (
                "an xterm of 8-bit characters, even where braille is asked for",
                xterm_of_8_bit_characters,
                '"$PENTRAIL" --display=braille',
                "report",
            ),
        ]
        for name, terminal, command, kind in rows:
            logged = LOGGED_COMMAND.format(command=shlex.quote(command))
            with self.subTest(name), terminal(logged) as run:
                run.start()

                # The blank picture is spaces: D, typed until the terminal takes it, draws a dot.
                # The report comes without a key, and a key typed then would answer its prompt.
                def written_or_typed():
                    written = text_cells_written(run)
                    if written is None and kind != "report":
                        self.display.press(run.window, "d")
                    return written

                harness.wait_until(written_or_typed, "a dot or the report")
                self.assertEqual(text_cells_written(run), kind)
                self.display.press(run.window, "q")
                self.assertEqual(run.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
