"""Keys from a pipe, with the program's window on an X server of the tests' own: however the
program reads the pipe and however it ends, the next reader of the pipe gets exactly the bytes
after the last key the program took, as in `(pentrail; cat) <pipe`."""

import os
import random
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import harness
import virtual_display

TITLE = "PENTRAIL"
MIB = 1 << 20
SEED = 20240612

# The keys of the key table but Q, which would end the program; and bytes of any value.
KEYS = b" WSAD0123456789YUIOPwsadyuiop"


END_SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]


def keys(size, seed):
    """`size` keys drawn from KEYS by a seeded random stream."""
    table = bytes(KEYS[byte % len(KEYS)] for byte in range(256))
    return random.Random(seed).randbytes(size).translate(table)


def any_bytes(size, seed):
    return random.Random(seed).randbytes(size)


class PipeRun:
    """`("$PENTRAIL"; cat >rest)` with standard input a pipe that this test writes, the program's
    window on `display`, and no terminal."""

    def __init__(self, display):
        self._directory = tempfile.TemporaryDirectory(prefix="pentrail-pipe-")
        self.rest_path = os.path.join(self._directory.name, "rest")
        command = '"$0"; status=$?; cat >"$1"; exit $status'
        self.process = subprocess.Popen(
            ["/bin/sh", "-c", command, harness.BINARY, self.rest_path],
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env={**harness.program_environment(), "DISPLAY": display.name},
            start_new_session=True,
        )

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self._directory.cleanup()

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def write_in_pieces(self, data, seed):
        """Writes `data` in pieces of 1 to 300 bytes, a few milliseconds apart."""
        rng = random.Random(seed)
        while data:
            size = rng.randint(1, 300)
            self.write(data[:size])
            data = data[size:]
            time.sleep(rng.uniform(0, 0.004))

    def program_pid(self):
        return harness.wait_until(
            lambda: harness.find_program(self.process.pid), "the program to start"
        )

    @staticmethod
    def wait_until_everything_written_is_taken(pid):
        """Waits until the program stays asleep: it sleeps only when no key waits for it."""
        harness.wait_until(
            lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.3),
            "the program to take every byte written",
        )

    def close_and_wait(self):
        """Closes the pipe; returns the exit status and what the `cat` after the program got."""
        self.process.stdin.close()
        status = self.process.wait(timeout=harness.DEADLINE)
        with open(self.rest_path, "rb") as rest:
            return status, rest.read()


class PipeRestTest(virtual_display.DisplayTestCase):
    def setUp(self):
        self.display.wait_until_no_window(TITLE)

    def assert_rest(self, run, expected):
        status, rest = run.close_and_wait()
        self.assertEqual(status, 0)
        self.assertEqual(len(rest), len(expected), "the rest after the program differs in size")
        self.assertEqual(rest, expected)

    def test_the_rest_after_q_behind_a_mebibyte_of_keys(self):
        rest = b"q" + any_bytes(MIB, SEED)
        with PipeRun(self.display) as run:
            writer = threading.Thread(target=run.write, args=(keys(MIB, SEED + 1) + b"q" + rest,))
            writer.start()
            writer.join(timeout=harness.DEADLINE)
            self.assert_rest(run, rest)

    def test_the_rest_after_q_behind_a_pipe_written_slowly_in_small_pieces(self):
        rest = any_bytes(20000, SEED + 2)
        with PipeRun(self.display) as run:
            run.write_in_pieces(keys(20000, SEED + 3) + b"Q" + rest, SEED + 4)
            self.assert_rest(run, rest)

    def test_the_rest_after_an_end_from_outside_starts_after_the_last_key_taken(self):
        def close_window(pid):
            self.display.close_window(self.display.wait_for_window(TITLE))

        def signal_of(number):
            return lambda pid: os.kill(pid, number)

        ends = [
            *((number.name, signal_of(number)) for number in END_SIGNALS),
            ("closing the window", close_window),
        ]
        for name, end in ends:
            with self.subTest(name), PipeRun(self.display) as run:
                pid = run.program_pid()
                self.display.wait_for_window(TITLE)
                run.write(keys(MIB + 12345, SEED + 5))
                run.write_in_pieces(keys(3000, SEED + 6), SEED + 7)
                run.wait_until_everything_written_is_taken(pid)
                end(pid)
                harness.wait_until(lambda: harness.is_gone(pid), "the program to end")
                rest = any_bytes(100000, SEED + 8)
                run.write(rest)
                self.assert_rest(run, rest)


if __name__ == "__main__":
    unittest.main()
