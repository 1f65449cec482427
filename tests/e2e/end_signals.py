"""The program ended from outside while it waits at the prompt: by a signal from another
process, or by its terminal hanging up."""

import os
import signal
import unittest

import harness

SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]


class EndSignalsTest(unittest.TestCase):
    def test_signal_at_the_prompt_ends_with_status_0_and_the_terminal_put_back(self):
        for number in SIGNALS:
            with self.subTest(number.name), harness.TerminalRun() as run:
                run.start()
                os.kill(run.wait_at_prompt(), number)
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.processes_left(), [])

    def test_a_crash_gives_the_terminal_back_before_the_process_dies(self):
        for number in (signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(number.name), harness.TerminalRun() as run:
                run.start()
                os.kill(run.wait_at_prompt(), number)
                self.assertNotEqual(run.exit_status(crashed=True), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.processes_left(), [])

    def test_hangup_at_the_prompt_ends_the_program(self):
        # A shell that ignores the hangup sends the program no SIGHUP: it has to see the hangup.
        for shell_survives in (True, False):
            with self.subTest(shell_survives_hangup=shell_survives), harness.TerminalRun(
                shell_survives_hangup=shell_survives
            ) as run:
                run.start()
                pid = run.wait_at_prompt()
                run.terminal.hang_up()
                harness.wait_until(lambda: harness.is_gone(pid), "the program to end")
                if shell_survives:
                    self.assertEqual(run.exit_status(), 0)
                    self.assertEqual(run.processes_left(), [])


if __name__ == "__main__":
    unittest.main()
