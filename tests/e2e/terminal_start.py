"""The start of the picture in a played terminal that makes it hard: a size in pixels no screen
has costs no more memory than a screen does."""

import base64
import re
import struct
import time
import unittest

from played_terminal import KINDS, PlayedTerminal, frames
from slow_terminal import KITTY_COMMAND

IMAGE_KINDS = ["kitty", "sixel"]
# The most a window-size report can say, in pixels a side.
ABSURD_PIXELS = (65535, 65535)
# The largest screens made (8K), which no picture outgrows.
LARGEST_SCREEN = (7680, 4320)
# What the absurd size may cost beyond an ordinary one.
EXTRA_MEMORY_BOUND = 64 << 20
SIXEL_HEADER = re.compile(rb'\x1bPq"1;1;(\d+);(\d+)')


def image_size(kind, output):
    """The width and height of the first whole image in `output`."""
    if kind == "sixel":
        width, height = SIXEL_HEADER.search(output).groups()
        return int(width), int(height)
    commands = KITTY_COMMAND.findall(output)
    first = next(at for at, (keys, _) in enumerate(commands) if b"a=T" in keys)
    png = b""
    for keys, payload in commands[first:]:
        png += base64.b64decode(payload)
        if b"m=0" in keys:
            break
    return struct.unpack(">II", png[16:24])


def show_picture(terminal):
    terminal.read_until(lambda: frames(terminal.output), "the picture")
    terminal.read_until_quiet()


def end_with_q(test, terminal):
    terminal.type("q")
    terminal.read_until_quiet()
    terminal.wait_for_end(time.monotonic())
    test.assertEqual(terminal.process.returncode, 0)
    test.assertEqual(terminal.modes(), terminal.modes_before)


class AbsurdSizeTest(unittest.TestCase):
    def peak_memory_shown_at(self, kind, pixels):
        """The program's peak memory once it showed its picture in a terminal of `kind` that says
        it is `pixels` large, and the size of the image it sent."""
        with PlayedTerminal(kind) as terminal:
            played = KINDS[kind]
            terminal.resize(played.columns, played.rows, pixels)
            terminal.start()
            show_picture(terminal)
            memory = terminal.peak_memory()
            size = image_size(kind, terminal.output)
            end_with_q(self, terminal)
            return memory, size

    def test_a_size_no_screen_has_costs_no_more_than_a_screen_does(self):
        for kind in IMAGE_KINDS:
            with self.subTest(kind):
                ordinary, _ = self.peak_memory_shown_at(kind, KINDS[kind].pixels)
                absurd, (width, height) = self.peak_memory_shown_at(kind, ABSURD_PIXELS)
                self.assertLessEqual(width, LARGEST_SCREEN[0])
                self.assertLessEqual(height, LARGEST_SCREEN[1])
                self.assertLessEqual(
                    absurd - ordinary,
                    EXTRA_MEMORY_BOUND,
                    f"the absurd size took {absurd >> 20} MB at its peak, an ordinary one "
                    f"{ordinary >> 20} MB",
                )


if __name__ == "__main__":
    unittest.main()
