"""The end of the terminal picture, in every kind of terminal picture and by Q and by each signal:
every mode the program set is put back once, each pop of a mode matching its push, so that a
terminal with one stack of modes keeps the user's own."""

import os
import signal
import time
import unittest

from played_terminal import KINDS, PlayedTerminal

# The sequences that the start writes once and the end undoes once.
PAIRS = {
    "the kitty keyboard mode": (b"\x1b[>1u", b"\x1b[<u"),
    "the alternate screen": (b"\x1b[?1049h", b"\x1b[?1049l"),
}
ENDS = {
    "Q": lambda terminal: terminal.type("q"),
    **{
        number.name: lambda terminal, number=number: os.kill(terminal.process.pid, number)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
    },
}


class TerminalEndTest(unittest.TestCase):
    def test_each_mode_set_is_put_back_once(self):
        for kind in KINDS:
            for end_name, end in ENDS.items():
                with self.subTest(kind=kind, end=end_name), PlayedTerminal(kind) as terminal:
                    terminal.start()
                    terminal.read_until_quiet()
                    terminal.type("dd")
                    terminal.read_until_quiet()
                    end(terminal)
                    terminal.wait_for_end(time.monotonic())
                    terminal.read_until_quiet()
                    for name, (push, pop) in PAIRS.items():
                        pushes, pops = terminal.output.count(push), terminal.output.count(pop)
                        self.assertLessEqual(pushes, 1, name)
                        self.assertEqual(pops, pushes, name)
                    self.assertEqual(terminal.output.count(b"\x1b[?1049l"), 1)
                    self.assertEqual(terminal.modes(), terminal.modes_before)


if __name__ == "__main__":
    unittest.main()
