"""The terminal picture over a link that stalls or crawls, in every kind of terminal picture: a
terminal that stops reading cannot keep the program from ending, and on a slow one a key shows
after at most the frame on its way."""

import base64
import re
import signal
import struct
import time
import unittest
import zlib

from played_terminal import KINDS, PlayedTerminal, frames

SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGQUIT, signal.SIGHUP]
# Keys typed while the terminal reads nothing.
KEYS_WHILE_STALLED = "d" * 150 + "s" * 100 + "4" * 50
# A signal or a hangup ends the program within this many seconds, whatever the terminal does.
END_SECONDS = 1.0
# A reader of about 20 KB/s: this many bytes at a time, every 10 ms.
SLOW_READ_BYTES = 200
SLOW_READ_INTERVAL = 0.01
# A key held down repeats about 30 times a second.
REPEAT_INTERVAL = 0.033
# The colour key typed among the held keys, and the red it shows as.
COLOUR_KEY, RED = "4", (0xAA, 0x00, 0x00)
KITTY_COMMAND = re.compile(rb"\x1b_G([^;]*);([^\x1b]*)\x1b\\")


def kitty_top_left_dot(frame):
    """The colour of the top left dot of an image that `frame` sends whole, as a PNG of palette
    entries, or as zlib-compressed RGB; None for a frame without one."""
    commands = KITTY_COMMAND.findall(frame)
    if not commands or b"a=T" not in commands[0][0]:
        return None
    data = base64.b64decode(b"".join(payload for _, payload in commands))
    if b"f=100" not in commands[0][0]:
        return tuple(zlib.decompress(data)[:3])
    chunks, at = {}, 8
    while at < len(data):
        (length,), kind = struct.unpack(">I", data[at : at + 4]), data[at + 4 : at + 8]
        chunks[kind] = chunks.get(kind, b"") + data[at + 8 : at + 8 + length]
        at += 12 + length
    bit_depth, first_row = chunks[b"IHDR"][8], zlib.decompress(chunks[b"IDAT"])
    if first_row[0] != 0:
        raise AssertionError("the PNG's first row is filtered")
    entry = first_row[1] >> (8 - bit_depth)
    return tuple(chunks[b"PLTE"][3 * entry : 3 * entry + 3])


# Whether a frame shows the colour key in each kind: an image whose border is red, a sixel colour
# register of red (in percent), text cells with a red background.
SHOWS_COLOUR_KEY = {
    "kitty": lambda frame: kitty_top_left_dot(frame) == RED,
    "konsole": lambda frame: kitty_top_left_dot(frame) == RED,
    "konsole-sixel": lambda frame: b"#4;2;67;0;0" in frame,
    "sixel": lambda frame: b"#4;2;67;0;0" in frame,
    "half-blocks": lambda frame: b"48;2;170;0;0m" in frame,
    "sextants": lambda frame: b"48;2;170;0;0m" in frame,
    "braille": lambda frame: b"48;2;170;0;0m" in frame,
}


def start_and_show(terminal):
    terminal.start()
    terminal.read_until(lambda: frames(terminal.output), "the picture at the start")
    terminal.read_until_quiet()


class StalledTerminalTest(unittest.TestCase):
    def assert_ended_well(self, terminal, seconds):
        self.assertLessEqual(seconds, END_SECONDS, "the end took too long")
        self.assertEqual(terminal.process.returncode, 0)
        self.assertEqual(terminal.processes_left(), [])

    def test_each_signal_ends_the_program_on_a_terminal_that_stopped_reading(self):
        for kind in KINDS:
            for number in SIGNALS:
                with self.subTest(kind=kind, signal=number.name), PlayedTerminal(kind) as terminal:
                    start_and_show(terminal)
                    terminal.fill_output()
                    terminal.type(KEYS_WHILE_STALLED)
                    time.sleep(0.1)
                    self.assert_ended_well(terminal, terminal.end_by(number))
                    self.assertEqual(terminal.modes(), terminal.modes_before)

    def test_a_hangup_ends_the_program_on_a_terminal_that_stopped_reading(self):
        for kind in KINDS:
            with self.subTest(kind), PlayedTerminal(kind) as terminal:
                start_and_show(terminal)
                terminal.fill_output()
                terminal.type(KEYS_WHILE_STALLED)
                started = time.monotonic()
                terminal.hang_up()
                self.assert_ended_well(terminal, terminal.wait_for_end(started))


class SlowTerminalTest(unittest.TestCase):
    def hold_key_while_reading_slowly(self, terminal, key, seconds):
        """Types `key` as a held key repeats and reads at about 20 KB/s, for `seconds`."""
        deadline = time.monotonic() + seconds
        next_key = time.monotonic()
        while time.monotonic() < deadline:
            if time.monotonic() >= next_key:
                terminal.type(key)
                next_key += REPEAT_INTERVAL
            terminal.read(SLOW_READ_BYTES)
            time.sleep(SLOW_READ_INTERVAL)

    def test_a_colour_key_among_held_keys_shows_within_two_frames(self):
        for kind, shows_colour_key in SHOWS_COLOUR_KEY.items():
            with self.subTest(kind), PlayedTerminal(kind) as terminal:
                start_and_show(terminal)
                self.hold_key_while_reading_slowly(terminal, "d", 1.0)
                typed_at = len(terminal.output)
                terminal.type(COLOUR_KEY)
                shown = None
                deadline = time.monotonic() + 10
                while shown is None and time.monotonic() < deadline:
                    self.hold_key_while_reading_slowly(terminal, "s", 0.1)
                    shown = next(
                        (
                            (start, end)
                            for start, end in frames(terminal.output)
                            if end > typed_at and shows_colour_key(terminal.output[start:end])
                        ),
                        None,
                    )
                self.assertIsNotNone(shown, "the colour key never showed")
                start, end = shown
                self.assertLessEqual(
                    end - typed_at,
                    2 * (end - start),
                    "more than two frames' worth of bytes came before the colour key showed",
                )
                terminal.type("q")
                terminal.read_until_quiet()
                terminal.wait_for_end(time.monotonic())
                self.assertEqual(terminal.process.returncode, 0)
                self.assertEqual(terminal.modes(), terminal.modes_before)


if __name__ == "__main__":
    unittest.main()
