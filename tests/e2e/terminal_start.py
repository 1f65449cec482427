"""The start of the picture in a played terminal that makes it hard: a size in pixels no screen
has costs no more memory than a screen does, and keys typed while the terminal is being asked what
it can show draw once the picture shows, Ctrl+C and Ctrl+\\ among them as keys like any other, and
so do keys typed after Alt+Shift+P or Alt+], whose bytes open a string that nothing ends."""

import base64
import re
import struct
import time
import unittest

from played_terminal import KINDS, PlayedTerminal, frames
from slow_terminal import COLOUR_KEY, KITTY_COMMAND, SHOWS_COLOUR_KEY

IMAGE_KINDS = ["kitty", "sixel"]
# The most a window-size report can say, in pixels a side.
ABSURD_PIXELS = (65535, 65535)
# The largest screens made (8K), which no picture outgrows.
LARGEST_SCREEN = (7680, 4320)
# What the absurd size may cost beyond an ordinary one.
EXTRA_MEMORY_BOUND = 64 << 20
SIXEL_HEADER = re.compile(rb'\x1bPq"1;1;(\d+);(\d+)')
# The keys the terminal turns into signals while its ISIG mode is on: Ctrl+C and Ctrl+\.
SIGNAL_KEYS = "\x03\x1c"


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


class KeysWhileAskedTest(unittest.TestCase):
    def test_keys_typed_while_the_terminal_is_asked_draw_and_signal_keys_are_keys(self):
        def before_the_queries(terminal):
            terminal.launch()
            terminal.type(COLOUR_KEY)
            terminal.wait_for_queries()
            terminal.answer()

        def among_slow_answers(terminal):
            terminal.launch()
            terminal.wait_for_queries()
            terminal.answer(SIGNAL_KEYS + COLOUR_KEY + SIGNAL_KEYS, slowly=True)

        def right_after_the_answers(terminal):
            terminal.launch()
            terminal.wait_for_queries()
            terminal.answer(SIGNAL_KEYS + COLOUR_KEY)

        def after_alt_shift_p_among_slow_answers(terminal):
            terminal.launch()
            terminal.wait_for_queries()
            terminal.answer("\x1bP" + COLOUR_KEY, slowly=True)

        def after_alt_bracket_right_after_the_answers(terminal):
            terminal.launch()
            terminal.wait_for_queries()
            terminal.answer("\x1b]" + COLOUR_KEY)

        moments = [
            before_the_queries,
            among_slow_answers,
            right_after_the_answers,
            after_alt_shift_p_among_slow_answers,
            after_alt_bracket_right_after_the_answers,
        ]
        for kind, shows_colour_key in SHOWS_COLOUR_KEY.items():
            for moment in moments:
                with self.subTest(kind=kind, moment=moment.__name__), PlayedTerminal(
                    kind
                ) as terminal:
                    moment(terminal)

                    def shows_it():
                        return any(
                            shows_colour_key(terminal.output[start:end])
                            for start, end in frames(terminal.output)
                        )

                    terminal.read_until(
                        lambda: terminal.process.poll() is not None or shows_it(),
                        "the colour key typed while the terminal was asked",
                    )
                    self.assertIsNone(terminal.process.poll(), "a signal key ended the program")
                    self.assertTrue(shows_it(), "the colour key never showed")
                    end_with_q(self, terminal)


if __name__ == "__main__":
    unittest.main()
