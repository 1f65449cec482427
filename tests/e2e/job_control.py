"""Job control as a person at an interactive shell uses it: the program stopped from outside with
SIGTSTP gives the shell its terminal back as it was, and after `fg` takes it again and draws the
whole picture; started in the background with `&`, it opens its window and leaves the shell's
terminal alone, and without a window system it waits, stopped, until `fg`."""

import os
import shlex
import signal
import tempfile
import unittest

import harness
import terminal_display
import virtual_display

TITLE = "PENTRAIL"
# A pane in which braille just fits.
COLUMNS, ROWS = terminal_display.SMALLEST_PANES["braille"]
SHELL_PROMPT = "shell$"
# What the program writes to a terminal it takes: the alternate screen, a hidden cursor, its text
# screen's erasures, its queries.
PROGRAM_SEQUENCES = [b"\x1b[?1049h", b"\x1b[?25l", b"\x1b[2K", b"\x1b[c"]


class InteractiveShell:
    """An interactive bash in a tmux pane, with a prompt of its own, in a working directory of its
    own; `environment` is what the shell exports before it shows its first prompt."""

    def __init__(self, environment=None):
        self._work = tempfile.TemporaryDirectory(prefix="pentrail-e2e-")
        exports = "".join(
            f"export {name}={shlex.quote(value)}; " for name, value in (environment or {}).items()
        )
        script = (
            f"cd {shlex.quote(self._work.name)}; unset DISPLAY; {exports}"
            f"PS1={shlex.quote(SHELL_PROMPT + ' ')} exec bash --norc --noprofile -i"
        )
        self.terminal = harness.Terminal(["/bin/sh", "-c", script], width=COLUMNS, height=ROWS)
        self.wait_for_prompt()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        pid = harness.find_program(self.terminal.pane_pid)
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
        self.terminal.close()
        self._work.cleanup()

    def run(self, line):
        self.terminal.type_text(line)
        self.terminal.press("Enter")

    def wait_for_prompt(self, after=""):
        """Waits until the shell prompts on the main screen, after a row that holds `after`."""

        def is_prompt_after(rows):
            shown = [row for row in rows if row]
            return (
                not self.terminal.is_on_alternate_screen()
                and shown
                and shown[-1].startswith(SHELL_PROMPT)
                and any(after in row for row in shown[:-1] or [""])
            )

        return self.terminal.wait_for_screen(is_prompt_after, f"the prompt after {after!r}")

    def program_pid(self):
        return harness.wait_until(
            lambda: harness.find_program(self.terminal.pane_pid), "the program's process"
        )

    def has_modes_of_start(self, name):
        """Whether `stty -g`, run now into the file `name`, prints what it printed into `before`."""
        self.run(f"stty -g >{name}")
        return self.file(name) == self.file("before")

    def file(self, name):
        path = os.path.join(self._work.name, name)
        return harness.wait_until(lambda: _read_text(path), f"the shell to write {name}")


def _state(pid):
    """The state letter of process `pid`: T when it is stopped."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def _read_text(path):
    try:
        with open(path) as text:
            content = text.read()
        return content if content.endswith("\n") else None
    except FileNotFoundError:
        return None


class StopAndContinueTest(terminal_display.PaneChecks, unittest.TestCase):
    def test_a_stop_gives_the_shell_its_terminal_and_fg_draws_the_whole_picture_again(self):
        with InteractiveShell({"PENTRAIL": harness.BINARY}) as shell:
            shell.run('stty -g >before; "$PENTRAIL"')
            pid = shell.program_pid()
            self.wait_for_picture(shell.terminal, "", "the blank picture at the start")
            shell.terminal.type_text("dd")
            self.wait_for_picture(shell.terminal, "dd", "two dots")

            os.kill(pid, signal.SIGTSTP)
            shell.wait_for_prompt("Stopped")
            self.assertTrue(shell.terminal.is_cursor_shown(), "the cursor is left hidden")
            self.assertTrue(shell.has_modes_of_start("during"), "the modes differ")

            shell.run("fg")
            self.wait_for_picture(shell.terminal, "dd", "the whole picture after fg")
            self.assertTrue(shell.terminal.is_on_alternate_screen(), "not on the alternate screen")
            self.assertFalse(shell.terminal.is_cursor_shown(), "the cursor shows over the picture")
            shell.terminal.type_text("dd")
            self.wait_for_picture(shell.terminal, "dddd", "keys after fg, neither echoed nor lost")
            shell.terminal.type_text("q")
            shell.wait_for_prompt()
            self.assertTrue(shell.has_modes_of_start("after"), "the modes differ")
            self.assertTrue(harness.is_gone(pid))


class BackgroundStartTest(terminal_display.PaneChecks, virtual_display.DisplayTestCase):
    def assert_nothing_written(self, shell):
        written = shell.terminal.output()
        for sequence in PROGRAM_SEQUENCES:
            self.assertNotIn(sequence, written)

    def test_with_a_window_system_the_window_stays_and_the_shell_keeps_its_terminal(self):
        environment = {"PENTRAIL": harness.BINARY, "SHOWN_DISPLAY": self.display.name}
        for name, line in [
            ("started with &", 'DISPLAY=$SHOWN_DISPLAY "$PENTRAIL" &'),
            ("keys from the keyboard", 'DISPLAY=$SHOWN_DISPLAY "$PENTRAIL" --keys=keyboard &'),
        ]:
            with self.subTest(name), InteractiveShell(environment) as shell:
                shell.run(f"stty -g >before; {line}")
                window = self.display.wait_for_window(TITLE)
                shell.wait_for_prompt("PENTRAIL")
                self.assertTrue(shell.has_modes_of_start("during"), "the modes differ")
                self.display.press(window, "d", "q")
                self.display.wait_until_no_window(TITLE)
                # Nothing written to the shell's terminal: the command line is still on the
                # screen, and none of the program's sequences went out.
                self.assertTrue(any(line in row for row in shell.terminal.screen()))
                self.assert_nothing_written(shell)

    def test_without_a_window_system_it_waits_stopped_until_fg(self):
        with InteractiveShell({"PENTRAIL": harness.BINARY}) as shell:
            shell.run('stty -g >before; "$PENTRAIL" &')
            pid = shell.program_pid()
            harness.wait_until(lambda: _state(pid) == "T", "the program to stop")
            # The shell tells of the stop at its next prompt.
            shell.run("")
            shell.wait_for_prompt("Stopped")
            self.assert_nothing_written(shell)
            shell.run("fg")
            self.wait_for_picture(shell.terminal, "", "the blank picture after fg")
            shell.terminal.type_text("d")
            self.wait_for_picture(shell.terminal, "d", "a dot")
            shell.terminal.type_text("q")
            shell.wait_for_prompt()
            self.assertTrue(shell.has_modes_of_start("after"), "the modes differ")


if __name__ == "__main__":
    unittest.main()
