"""The program started at a terminal with nothing redirected: it blanks the screen, shows the
report and the prompt, and one key ends the wait."""

import termios
import unittest

import harness

# Keys by their tmux names; the arrow and the function key send several bytes.
KEYS = [
    ("a letter", "k"),
    ("Enter", "Enter"),
    ("Esc alone", "Escape"),
    ("an arrow", "Up"),
    ("a function key", "F5"),
    ("Ctrl+C", "C-c"),
]


class PromptTest(unittest.TestCase):
    def test_screen_holds_report_and_prompt_and_keys_typed_before_are_no_answer(self):
        with harness.TerminalRun() as run:
            terminal = run.terminal
            terminal.type_text("wxyz")
            terminal.wait_for_screen(
                lambda rows: any(row.endswith("wxyz") for row in rows), "the typed-ahead keys"
            )
            run.start()
            pid = run.wait_at_prompt()
            self.assertTrue(
                harness.holds_for(lambda: not harness.is_gone(pid), 0.3),
                "a key typed before the prompt ended the wait",
            )
            rows = terminal.screen()
            self.assertEqual(rows[0], "", rows)
            self.assertRegex(rows[1], harness.REPORT_ROW)
            self.assertEqual(rows[2:4], ["", harness.PROMPT])
            self.assertEqual(rows[4:], [""] * (len(rows) - 4), "the screen was not blanked")
            self.assertFalse(terminal.local_modes() & termios.ISIG, "ISIG is on at the prompt")

            terminal.press("k")
            self.assertEqual(run.exit_status(), 0)
            rows = terminal.wait_for_screen(
                lambda rows: any(row.startswith("status=") for row in rows), "the status line"
            )
            self.assertEqual(rows[4], "status=0", "the cursor is not on the line below the prompt")
            self.assertTrue(terminal.is_cursor_shown(), "the cursor is left hidden")
            self.assertEqual(run.modes_after(), "same")

    def test_one_key_ends_the_wait_and_none_of_its_bytes_reach_the_shell(self):
        for name, key in KEYS:
            with self.subTest(name), harness.TerminalRun() as run:
                run.start()
                run.wait_at_prompt()
                run.terminal.press(key)
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.line_typed_after("next command"), b"next command")


if __name__ == "__main__":
    unittest.main()
