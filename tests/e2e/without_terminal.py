"""The program with no controlling terminal, as in a pipeline or a batch job: the report is its
whole output, whatever standard input is, and no standard output makes it crash."""

import contextlib
import os
import pathlib
import subprocess
import tempfile
import unittest

import harness

SOURCE = pathlib.Path(__file__).resolve().parents[2]
# Where a user reads what the report looks like.
DOCUMENTS = [SOURCE / "README.md", SOURCE / "packaging" / "pentrail.6.in"]


def _kept(stack, fd):
    stack.callback(os.close, fd)
    return fd


def dev_null(stack):
    return _kept(stack, os.open("/dev/null", os.O_RDONLY))


def file_of_keys(stack):
    keys = stack.enter_context(tempfile.TemporaryFile())
    keys.write(b"wasd")
    keys.seek(0)
    return keys.fileno()


def pipe_kept_open(stack):
    reader, writer = os.pipe()
    _kept(stack, writer)
    os.write(writer, b"wasd")
    return _kept(stack, reader)


def fifo_kept_open(stack):
    fifo = os.path.join(stack.enter_context(tempfile.TemporaryDirectory()), "keys")
    os.mkfifo(fifo)
    _kept(stack, os.open(fifo, os.O_RDWR))
    return _kept(stack, os.open(fifo, os.O_RDONLY))


def directory(stack):
    return _kept(stack, os.open("/", os.O_RDONLY | os.O_DIRECTORY))


def pipe_without_reader(stack):
    reader, writer = os.pipe()
    os.close(reader)
    return _kept(stack, writer)


def dev_full(stack):
    return _kept(stack, os.open("/dev/full", os.O_WRONLY))


INPUTS = [
    ("/dev/null", dev_null),
    ("a file", file_of_keys),
    ("a pipe that stays open", pipe_kept_open),
    ("a FIFO that stays open", fifo_kept_open),
    ("a directory, which cannot be read", directory),
]

# Standard outputs the report cannot be written to: (name, output, shell redirections).
UNWRITABLE_OUTPUTS = [
    ("a pipe whose reader is gone", pipe_without_reader, ""),
    ("/dev/full", dev_full, ""),
    ("closed", lambda stack: subprocess.DEVNULL, ">&-"),
]


class WithoutTerminalTest(unittest.TestCase):
    def test_output_is_exactly_the_report_with_the_same_address_whatever_the_input(self):
        addresses = set()
        for name, make_input in INPUTS:
            with self.subTest(name), contextlib.ExitStack() as stack:
                ended = harness.run_without_terminal(stdin=make_input(stack))
                self.assertEqual(ended.returncode, 0)
                self.assertRegex(ended.stdout, harness.REPORT)
                self.assertEqual(ended.stderr, b"")
                addresses.add(harness.report_address(ended.stdout))
        self.assertEqual(len(addresses), 1, f"the address differs between runs: {addresses}")

    def test_the_readme_and_the_man_page_show_the_report_the_program_prints(self):
        ended = harness.run_without_terminal(stdin=subprocess.DEVNULL)
        printed = ended.stdout.decode().strip("\r\n")
        for document in DOCUMENTS:
            with self.subTest(document.name):
                shown = [line for line in document.read_text().splitlines() if " at address " in line]
                self.assertEqual(shown, [printed])

    def test_an_unwritable_output_ends_with_status_0(self):
        for name, make_output, redirections in UNWRITABLE_OUTPUTS:
            with self.subTest(name), contextlib.ExitStack() as stack:
                ended = harness.run_without_terminal(
                    stdin=subprocess.DEVNULL, stdout=make_output(stack), redirections=redirections
                )
                self.assertEqual(ended.returncode, 0, ended.stderr)


if __name__ == "__main__":
    unittest.main()
