"""The program started at a terminal with standard output or standard input redirected: no
prompt, no wait, and the terminal's settings put back."""

import unittest

import harness

# Shell command lines whose standard input is not the terminal; standard output is.
REDIRECTED_INPUTS = [
    ("/dev/null", '"$PENTRAIL" </dev/null'),
    ("a file", 'printf wasd >keys; "$PENTRAIL" <keys'),
    ("a pipe", 'printf wasd | "$PENTRAIL"'),
    ("a FIFO that stays open", 'mkfifo keys; "$PENTRAIL" <>keys'),
    ("a directory, which cannot be read", '"$PENTRAIL" </'),
]

# Shell command lines whose standard output cannot take the report; its status is the program's.
UNWRITABLE_OUTPUTS = [
    ("closed", '"$PENTRAIL" >&-'),
    ("/dev/full", '"$PENTRAIL" >/dev/full'),
    (
        "a pipe whose reader is gone",
        '{ "$PENTRAIL"; echo $? >program_status; } | true; (exit "$(cat program_status)")',
    ),
]


class TerminalRedirectionsTest(unittest.TestCase):
    def test_output_to_a_file_holds_only_the_report_and_nothing_waits(self):
        with harness.TerminalRun('"$PENTRAIL" >out') as run:
            run.start()
            self.assertEqual(run.exit_status(), 0)
            with open(run.path("out"), "rb") as out:
                self.assertRegex(out.read(), harness.REPORT)
            self.assertEqual(run.modes_after(), "same")

    def test_redirected_input_shows_the_report_without_prompt_or_wait(self):
        for name, command in REDIRECTED_INPUTS:
            with self.subTest(name), harness.TerminalRun(command) as run:
                run.start()
                self.assertEqual(run.exit_status(), 0)
                rows = run.terminal.screen()
                self.assertTrue(any(harness.REPORT_ROW.match(row) for row in rows), rows)
                self.assertFalse(any(harness.PROMPT in row for row in rows), rows)
                self.assertEqual(run.modes_after(), "same")

    def test_an_unwritable_output_ends_with_status_0_and_nothing_left_behind(self):
        for name, command in UNWRITABLE_OUTPUTS:
            with self.subTest(name), harness.TerminalRun(command) as run:
                run.start()
                self.assertEqual(run.exit_status(), 0)
                self.assertFalse(any(harness.PROMPT in row for row in run.terminal.screen()))
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.processes_left(), [])


if __name__ == "__main__":
    unittest.main()
