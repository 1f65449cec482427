"""The user's choice of display, as a person makes it: `--display=KIND` and the variable
PENTRAIL_DISPLAY in a tmux pane, with and without an X display; `--help` and `--version`; and
mistakes in either, which end at once with status 2 and leave everything as it was."""

import subprocess
import unittest

import harness
import terminal_display
import virtual_display

BIG_PANE = (330, 110)
# Command lines run in a pane, the pane's size, and the kind of text cells it shows then (None:
# the report of a PC without colour graphics).
KIND_RUNS = [
    ("auto", '"$PENTRAIL" --display=auto', BIG_PANE, "half-blocks"),
    ("half blocks", '"$PENTRAIL" --display=half-blocks', BIG_PANE, "half-blocks"),
    ("sextants where half blocks fit", '"$PENTRAIL" --display=sextants', BIG_PANE, "sextants"),
    ("braille where half blocks fit", '"$PENTRAIL" --display braille', BIG_PANE, "braille"),
    ("half blocks where only braille fits", '"$PENTRAIL" --display=half-blocks', (200, 55), None),
    ("sextants where only braille fits", '"$PENTRAIL" --display=sextants', (162, 68), None),
    ("kitty, which tmux does not answer for", '"$PENTRAIL" --display=kitty', BIG_PANE, None),
    ("sixel, which tmux does not answer for", '"$PENTRAIL" --display=sixel', BIG_PANE, None),
    ("a window without a window system", '"$PENTRAIL" --display=window', BIG_PANE, None),
    ("none", '"$PENTRAIL" --display=none', BIG_PANE, None),
    ("the variable", 'PENTRAIL_DISPLAY=sextants "$PENTRAIL"', BIG_PANE, "sextants"),
    ("the variable none", 'PENTRAIL_DISPLAY=none "$PENTRAIL"', BIG_PANE, None),
    (
        "the option over the variable",
        'PENTRAIL_DISPLAY=sextants "$PENTRAIL" --display=braille',
        BIG_PANE,
        "braille",
    ),
]
# Mistakes: the arguments, the value of PENTRAIL_DISPLAY (None: not set), and the line that
# names the mistake.
MISTAKES = [
    ("an unknown option", ["--bogus"], None, "pentrail: unknown option '--bogus'"),
    ("an argument", ["picture"], None, "pentrail: unexpected argument 'picture'"),
    ("a missing kind", ["--display"], None, "pentrail: --display needs a KIND"),
    ("an empty kind", ["--display="], None, "pentrail: --display needs a KIND"),
    (
        "an unknown kind",
        ["--display=ascii"],
        None,
        "pentrail: unknown display kind 'ascii' in --display",
    ),
    (
        "an unknown variable",
        [],
        "blocks",
        "pentrail: unknown display kind 'blocks' in PENTRAIL_DISPLAY",
    ),
]
USAGE_START = "Usage: pentrail [--display=KIND] [--keys=SOURCE]\n"


def run_with_arguments(arguments, variable):
    """Runs the program without a terminal and with nothing on standard input, with `arguments`
    and PENTRAIL_DISPLAY set to `variable` (unless None)."""
    environment = harness.program_environment()
    environment.pop("PENTRAIL_DISPLAY", None)
    if variable is not None:
        environment["PENTRAIL_DISPLAY"] = variable
    return subprocess.run(
        [harness.BINARY, *arguments],
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        env=environment,
        timeout=harness.DEADLINE,
        start_new_session=True,
    )


class KindTest(terminal_display.PaneChecks, unittest.TestCase):
    def test_every_kind_shows_its_cells_or_the_report_and_gives_the_terminal_back(self):
        for name, command, (columns, rows), kind in KIND_RUNS:
            with self.subTest(name):
                with harness.TerminalRun(command, columns=columns, rows=rows) as run:
                    self.assert_shows_dots_or_the_report(run, kind)


class MessageTest(unittest.TestCase):
    def test_help_and_version_print_on_standard_output_with_status_0(self):
        for arguments, starts in [(["--help"], USAGE_START), (["--version"], "pentrail ")]:
            with self.subTest(arguments[0]):
                result = run_with_arguments(arguments, "bogus")
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.startswith(starts), result.stdout)
                self.assertEqual(result.stderr, "")
        version = run_with_arguments(["--version"], None).stdout
        self.assertRegex(version, r"\Apentrail [0-9]+\.[0-9]+\.[0-9]+\n\Z")

    def test_a_mistake_names_itself_and_the_usage_on_standard_error_with_status_2(self):
        usage = run_with_arguments(["--help"], None).stdout
        for name, arguments, variable, line in MISTAKES:
            with self.subTest(name):
                result = run_with_arguments(arguments, variable)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr, f"{line}\n{usage}")

    def test_a_mistake_in_a_terminal_leaves_it_as_it_was(self):
        with harness.TerminalRun('"$PENTRAIL" --display=ascii') as run:
            run.start()
            self.assertEqual(run.exit_status(), 2)
            self.assertFalse(run.terminal.is_on_alternate_screen())
            self.assertTrue(run.terminal.is_cursor_shown())
            self.assertEqual(run.modes_after(), "same")
            # Nothing was asked of the terminal: no answers wait in its input.
            self.assertEqual(run.line_typed_after("next command"), b"next command")
            screen = run.terminal.screen()
            self.assertIn("pentrail: unknown display kind 'ascii' in --display", screen)


class WithWindowSystemTest(terminal_display.PaneChecks, virtual_display.DisplayTestCase):
    def test_window_opens_the_window(self):
        with harness.TerminalRun(
            '"$PENTRAIL" --display=window', display=self.display.name
        ) as run:
            run.start()
            self.display.wait_for_window("PENTRAIL")
            self.assertFalse(run.terminal.is_on_alternate_screen())
            run.terminal.type_text("q")
            self.assertEqual(run.exit_status(), 0)
            self.display.wait_until_no_window("PENTRAIL")
            self.assertEqual(run.modes_after(), "same")

    def test_text_cells_show_in_the_terminal_and_no_window_opens(self):
        columns, rows = BIG_PANE
        command = '"$PENTRAIL" --display=sextants'
        with harness.TerminalRun(
            command, display=self.display.name, columns=columns, rows=rows
        ) as run:
            self.start(run, "sextants")
            self.assertEqual(self.display.windows("PENTRAIL"), [])
            run.terminal.type_text("q")
            self.assert_main_screen_given_back(run)


if __name__ == "__main__":
    unittest.main()
