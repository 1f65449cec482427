"""A pseudo-terminal played by the test: the program runs with it as its controlling terminal, and
the test, holding the other end, answers the program's queries as a terminal of a given kind,
types keys, resizes it, and reads what the program writes, or stops reading as a stalled link
does."""

import collections
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

import harness

Kind = collections.namedtuple("Kind", "display replies columns rows pixels")

# Replies to the queries the program writes at its start, ending with the device attributes.
_SYNCHRONIZED_OUTPUT = b"\x1b[?2026;2$y"
_DIRECT_COLOUR = b"\x1bP1$r48:2::1:2:3m\x1b\\"
# The terminals played, by name: the display the program is asked for, what each answers, and
# its size in cells and in pixels (0 where it does not say). Every one of them synchronises output,
# so that each frame the program writes stands between the marks that begin and end it. kitty
# names itself, and so gets edits of its image; Konsole (22.12's replies, but for mode 2026, and
# its cells of 8 x 17 pixels) does not, and gets patches over it, or sixel when asked for.
KINDS = {
    "kitty": Kind(
        "kitty",
        b"\x1b_Gi=31;OK\x1b\\" + _SYNCHRONIZED_OUTPUT + b"\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\"
        + b"\x1b[?62;c",
        120,
        40,
        (960, 640),
    ),
    "konsole": Kind(
        "kitty",
        b"\x1b_Gi=31;OK\x1b\\" + _SYNCHRONIZED_OUTPUT + b"\x1bP>|Konsole 22.12.3\x1b\\"
        + b"\x1b[?62;1;4c",
        110,
        40,
        (880, 680),
    ),
    "konsole-sixel": Kind(
        "sixel",
        b"\x1b_Gi=31;OK\x1b\\" + _SYNCHRONIZED_OUTPUT + b"\x1bP>|Konsole 22.12.3\x1b\\"
        + b"\x1b[?62;1;4c",
        110,
        40,
        (880, 680),
    ),
    "sixel": Kind("sixel", _SYNCHRONIZED_OUTPUT + b"\x1b[?63;1;2;4;6;9;15;22c", 120, 40, (960, 640)),
    "half-blocks": Kind(
        "half-blocks", _SYNCHRONIZED_OUTPUT + _DIRECT_COLOUR + b"\x1b[?1;2c", 330, 110, (0, 0)
    ),
    "sextants": Kind(
        "sextants", _SYNCHRONIZED_OUTPUT + _DIRECT_COLOUR + b"\x1b[?1;2c", 170, 72, (0, 0)
    ),
    "braille": Kind(
        "braille", _SYNCHRONIZED_OUTPUT + _DIRECT_COLOUR + b"\x1b[?1;2c", 170, 56, (0, 0)
    ),
}
FRAME_BEGIN, FRAME_END = b"\x1b[?2026h", b"\x1b[?2026l"
# The query that the program writes last, which the replies answer, and how its reply, the device
# attributes, starts.
_LAST_QUERY = b"\x1b[c"
_LAST_REPLY_START = b"\x1b[?"
# How long a terminal that answers slowly takes for its last answer: well within the second the
# program waits.
ANSWER_PAUSE = 0.3


def _set_size(fd, columns, rows, pixels):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, *pixels))


def _make_controlling_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class PlayedTerminal:
    """The program started in a session of its own on a pseudo-terminal played as `kind`, one of
    KINDS, showing the picture as that kind's display, with TERM set to `term`."""

    def __init__(self, kind, term="xterm-256color"):
        self.kind = kind
        self._term = term
        self._played = KINDS[kind]
        self._master, self._slave = os.openpty()
        os.set_blocking(self._master, False)
        _set_size(self._master, self._played.columns, self._played.rows, self._played.pixels)
        self.modes_before = termios.tcgetattr(self._slave)
        self.output = bytearray()
        self.process = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self._master, self._slave):
            if fd is not None:
                os.close(fd)

    def start(self):
        """Starts the program and answers its queries; returns once the replies are written."""
        self.launch()
        self.wait_for_queries()
        self.answer()

    def launch(self):
        """Starts the program, without waiting for its queries."""
        environment = dict(harness.program_environment(), TERM=self._term)
        self.process = subprocess.Popen(
            [harness.BINARY, f"--display={self._played.display}"],
            stdin=self._slave,
            stdout=self._slave,
            stderr=self._slave,
            env=environment,
            start_new_session=True,
            preexec_fn=_make_controlling_terminal,
        )

    def wait_for_queries(self):
        """Returns once the program has written its queries."""
        self.read_until(lambda: _LAST_QUERY in self.output, "the queries")

    def answer(self, keys="", slowly=False):
        """Answers the queries, with `keys` typed after the answers in the same write; `slowly`,
        with the keys typed among the answers: after the earlier ones, with the last one coming
        ANSWER_PAUSE seconds later."""
        replies = self._played.replies
        last = replies.rindex(_LAST_REPLY_START) if slowly else len(replies)
        os.write(self._master, replies[:last] + keys.encode())
        if slowly:
            time.sleep(ANSWER_PAUSE)
            os.write(self._master, replies[last:])

    def read(self, most=1 << 20):
        """Reads what the program wrote, at most `most` bytes, without waiting; returns whether
        anything came. Keeps it in `output`."""
        try:
            data = os.read(self._master, most)
        except (BlockingIOError, OSError):
            return False
        self.output += data
        return bool(data)

    def read_until(self, condition, what, timeout=harness.DEADLINE):
        """Reads what the program writes until `condition()` holds."""

        def has_come():
            self.read()
            return condition()

        harness.wait_until(has_come, what, timeout)

    def read_until_quiet(self, quiet=0.2, timeout=harness.DEADLINE):
        """Reads until nothing more comes for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() - last < quiet:
            if time.monotonic() > deadline:
                raise AssertionError(f"the program kept writing for {timeout:g} s")
            select.select([self._master], [], [], quiet)
            if self.read():
                last = time.monotonic()

    def type(self, keys):
        os.write(self._master, keys.encode())

    def resize(self, columns, rows, pixels=(0, 0)):
        _set_size(self._master, columns, rows, pixels)

    def is_output_full(self):
        """Whether the terminal's buffer for what the program writes is full: the program's
        output waits until the test reads."""
        return not select.select([], [self._slave], [], 0)[1]

    def fill_output(self, timeout=harness.DEADLINE):
        """Without reading, makes the program write until the terminal's buffer is full: colour
        keys and resizes, each of which takes a new picture."""
        deadline = time.monotonic() + timeout
        played = self._played
        step = 0
        while not self.is_output_full():
            if time.monotonic() > deadline:
                raise AssertionError("the program never filled the terminal's buffer")
            step += 1
            self.type("45"[step % 2] + "ds"[step % 2] * 3)
            self.resize(played.columns - step % 2, played.rows - step % 2, played.pixels)
            time.sleep(0.02)

    def hang_up(self):
        """Closes the test's end, as a terminal window that closes does."""
        os.close(self._master)
        self._master = None

    def modes(self):
        return termios.tcgetattr(self._slave)

    def end_by(self, number, timeout=5.0):
        """Sends the program signal `number`; returns the seconds it took to end, once ended."""
        started = time.monotonic()
        os.kill(self.process.pid, number)
        return self.wait_for_end(started, timeout)

    def wait_for_end(self, started, timeout=5.0):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGKILL)
            raise AssertionError(f"the program still ran {timeout:g} s later") from None
        return time.monotonic() - started

    def peak_memory(self):
        """The most memory the running program has held at once (its peak resident set), in
        bytes."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        raise AssertionError("the kernel does not tell the program's peak memory")

    def processes_left(self):
        """The processes left in the program's session once it ended."""
        return harness.session_processes(self.process.pid)


def frames(output):
    """The frames in `output`, each from the mark that begins it to the one that ends it."""
    found = []
    start = output.find(FRAME_BEGIN)
    while start >= 0:
        end = output.find(FRAME_END, start)
        if end < 0:
            break
        end += len(FRAME_END)
        found.append((start, end))
        start = output.find(FRAME_BEGIN, end)
    return found
