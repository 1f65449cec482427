"""The Windows program under Wine, on an X server of the tests' own and in a Wine prefix of their
own: started from a console, typed into as a person types, looked at through screenshots, fed
keys from a pipe and a file, and ended by Q, by its close button and by the end of its input.

The program is named by the environment variable PENTRAIL_WINDOWS; without it the tests are
skipped (built_apart).
"""

import fcntl
import glob
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import unittest

import built_apart
import harness
import png
import virtual_display
from pictures import BLACK, RED, SURFACE_HEIGHT, SURFACE_WIDTH, differences, saved_differences
from window import TITLE, WINDOW_STEPS

WINE = "/usr/bin/wine"
# Window sizes, wider and taller than 4:3, that keep each pixel at least 3 by 3 window pixels, and
# that leave room for a frame on the 1280 x 1024 screen: Wine keeps a window within it.
SIZES = [(1280, 900), (1056, 960), (1056, 816)]
# Wine starts slowly, the more so on a loaded machine: its first start in a new prefix most.
WINE_DEADLINE = 120.0
PREFIX_DEADLINE = 300.0


PROGRAM = built_apart.built_path(
    "PENTRAIL_WINDOWS",
    os.path.isfile,
    "no pentrail.exe there; make windows builds it into build-windows",
)


class WineRun:
    """The program started by Wine with `arguments`, its standard handles a terminal (the console
    it was started from) unless `stdin` or `stdout` redirect them, in `folder`."""

    def __init__(self, environment, folder, arguments=(), stdin=None, stdout=None):
        self._console, terminal = pty.openpty()
        # As large as a console window opens: 25 rows of 80 columns.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            [WINE, PROGRAM, *arguments],
            stdin=terminal if stdin is None else stdin,
            stdout=terminal if stdout is None else stdout,
            stderr=terminal,
            env=environment,
            cwd=folder,
            start_new_session=True,
        )
        os.close(terminal)
        os.set_blocking(self._console, False)
        self.console_output = b""

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        os.close(self._console)

    def console_text(self):
        """The text the program showed at its console so far, without spaces: Wine's console
        draws the text with the terminal's control sequences between its letters, and spaces as
        moves of the cursor."""
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", self.read_console())

    def read_console(self):
        """What the program showed at its console so far."""
        try:
            while chunk := os.read(self._console, 4096):
                self.console_output += chunk
        except (BlockingIOError, OSError):
            pass
        return self.console_output

    def type_at_console(self, text):
        os.write(self._console, text)

    def exit_status(self):
        return self.process.wait(timeout=WINE_DEADLINE)


class WineTestCase(virtual_display.DisplayTestCase):
    """Tests that share an X server and a Wine prefix of their own; the prefix's home folder is a
    temporary one too, so that Wine links none of the user's folders into it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls._folder = tempfile.TemporaryDirectory()
        home = os.path.join(cls._folder.name, "home")
        os.mkdir(home)
        cls.environment = {
            **harness.program_environment(),
            "DISPLAY": cls.display.name,
            "HOME": home,
            "WINEPREFIX": os.path.join(cls._folder.name, "prefix"),
            "WINEDEBUG": "-all",
            # No offer to install Mono or Gecko, which the program needs neither of.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        subprocess.run(
            ["wineboot", "-i"],
            env=cls.environment,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=PREFIX_DEADLINE,
            check=True,
        )

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.environment, check=False)
        subprocess.run(["wineserver", "-w"], env=cls.environment, check=False,
                       timeout=WINE_DEADLINE)
        cls._folder.cleanup()
        super().tearDownClass()

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self._folder.name)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def run_program(self, *arguments, stdin=None, stdout=None, **variables):
        return WineRun({**self.environment, **variables}, self.folder, arguments, stdin, stdout)

    def run_to_the_end(self, *arguments, **variables):
        """Runs the program with standard output and error captured and standard input the
        null device, and the environment's `variables` changed (None: removed); its status,
        output and error output."""
        environment = {**self.environment, **variables}
        result = subprocess.run(
            [WINE, PROGRAM, *arguments],
            env={name: value for name, value in environment.items() if value is not None},
            cwd=self.folder,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=WINE_DEADLINE,
        )
        return result.returncode, result.stdout, result.stderr


class WindowTest(WineTestCase):
    def wait_for_window(self):
        return harness.wait_until(
            lambda: self.display.windows(TITLE, only_shown=True), "the window", WINE_DEADLINE
        )[0]

    def wait_for_picture(self, window, dots, background, what, size=None):
        # A screenshot holds only what is on the screen, and the pointer is not part of it.
        self.display.move_pointer(1279, 1023)

        def differences_now():
            shot = self.display.screenshot(window)
            if size and (shot.width, shot.height) != size:
                return [f"the window is {shot.width}x{shot.height}"]
            return differences(shot, dots, background)

        harness.wait_for_no_differences(differences_now, what, WINE_DEADLINE)

    def start_with_window(self, run):
        window = self.wait_for_window()
        self.wait_for_picture(window, set(), BLACK, "the blank black picture at the start")
        return window

    def assert_ended_normally(self, run):
        self.assertEqual(run.exit_status(), 0)
        harness.wait_until(lambda: not self.display.windows(TITLE), "the window to be gone")

    def test_typed_keys_and_colour_keys_draw_the_picture_and_q_ends(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            for step in WINDOW_STEPS:
                self.display.press(window, *step.window_keys)
                self.wait_for_picture(window, step.dots, step.background, step.name)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_keys_typed_at_the_console_draw_as_the_window_keys_do(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            run.type_at_console(b"dD")
            self.wait_for_picture(window, {(161, 100), (162, 100)}, BLACK, "D at the console")
            self.display.press(window, "w")
            run.type_at_console(b"5")
            self.wait_for_picture(window, {(161, 100), (162, 100), (162, 99)}, 5,
                                  "a window key, then a colour key at the console")
            run.type_at_console(b"q")
            self.assert_ended_normally(run)

    def test_the_picture_keeps_its_shape_in_every_window_size(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            self.display.press(window, "d", "d", "4")
            drawn = {(161, 100), (162, 100)}
            self.display.move(window, 0, 0)
            for size in SIZES:
                self.display.resize(window, *size)
                self.wait_for_picture(window, drawn, RED, f"the picture in {size}", size)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_alt_enter_switches_full_screen_and_back(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            first_size = (self.display.screenshot(window).width,
                          self.display.screenshot(window).height)
            self.display.press(window, "d", "4")
            self.display.press(window, "alt+Return")
            self.wait_for_picture(window, {(161, 100)}, RED, "full screen", (1280, 1024))
            self.display.press(window, "alt+Return")
            self.wait_for_picture(window, {(161, 100)}, RED, "the window again", first_size)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_closing_the_window_ends_the_program_normally(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            self.display.press(window, "d")
            self.wait_for_picture(window, {(161, 100)}, BLACK, "the first dot")
            self.display.close_window(window)
            self.assert_ended_normally(run)

    def test_print_screen_saves_the_picture_into_the_pictures_folder(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            self.display.press(window, "d", "d", "4")
            drawn = {(161, 100), (162, 100)}
            self.wait_for_picture(window, drawn, RED, "the picture to save")
            self.display.press(window, "Print")
            prefix = f"{TITLE} - saved "
            title = harness.wait_until(
                lambda: (t := self.display.title(window)).startswith(prefix) and t,
                "the title to tell the save", WINE_DEADLINE,
            )
            # The title names the picture's whole path, in the Pictures folder.
            where = re.fullmatch(r"[A-Z]:\\.*\\Pictures\\(pentrail-\d{8}-\d{6}\.png)", title[len(prefix):])
            self.assertIsNotNone(where, title)
            name = where.group(1)
            pictures = os.path.join(self.environment["WINEPREFIX"], "drive_c/users/*/Pictures")
            [path] = glob.glob(os.path.join(pictures, name))
            with open(path, "rb") as file:
                image = png.Png(file.read())
            self.assertEqual((image.width, image.height), (SURFACE_WIDTH, SURFACE_HEIGHT))
            self.assertEqual((image.colour_type, image.bit_depth), (png.PALETTE_TYPE, 2))
            self.assertEqual(image.phys, (6, 5, 0), "each pixel 1.2 times as tall as wide")
            self.assertEqual(saved_differences(image, drawn, RED), [])
            harness.wait_until(lambda: self.display.windows(TITLE), "the plain title again")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_keys_from_a_pipe_draw_until_its_end_ends_the_program(self):
        reader, writer = os.pipe()
        with self.run_program(stdin=reader) as run:
            os.close(reader)
            window = self.start_with_window(run)
            os.write(writer, b"dd4")
            self.wait_for_picture(window, {(161, 100), (162, 100)}, RED, "the keys of the pipe")
            os.close(writer)
            self.assert_ended_normally(run)


class RedirectionTest(WineTestCase):
    def run_with_rest(self, keys, through_a_pipe):
        """Runs the program in a shell whose standard input gives `keys` from the file `keys` or
        through a pipe, and whose `cat` then takes what the program left; the status and what
        cat got."""
        run = '("$0" "$1"; status=$?; cat >rest; exit $status)'
        command = f"cat keys | {run}" if through_a_pipe else f"{run} <keys"
        with open(os.path.join(self.folder, "keys"), "wb") as file:
            file.write(keys)
        status = subprocess.run(
            ["/bin/sh", "-c", command, WINE, PROGRAM],
            env=self.environment,
            cwd=self.folder,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=WINE_DEADLINE,
        ).returncode
        with open(os.path.join(self.folder, "rest"), "rb") as file:
            return status, file.read()

    def test_keys_from_a_pipe_and_a_file_end_at_q_and_leave_the_rest(self):
        for through_a_pipe in (True, False):
            with self.subTest(through_a_pipe=through_a_pipe):
                status, rest = self.run_with_rest(b"dd4sq and the rest", through_a_pipe)
                self.assertEqual((status, rest), (0, b" and the rest"))

    def test_the_end_of_the_keys_ends_the_program(self):
        for through_a_pipe in (True, False):
            with self.subTest(through_a_pipe=through_a_pipe):
                self.assertEqual(self.run_with_rest(b"ddd", through_a_pipe), (0, b""))


class ConsoleTest(WineTestCase):
    def test_help_version_and_a_bad_option(self):
        status, output, _ = self.run_to_the_end("--help")
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(b"Usage: pentrail [--display=KIND] [--keys=SOURCE]\r\n"))
        self.assertIn(b"PENTRAIL_DISPLAY", output)
        self.assertEqual(self.run_to_the_end("--version")[:2], (0, b"pentrail 1.0.0\r\n"))
        status, output, errors = self.run_to_the_end("--frobnicate")
        self.assertEqual((status, output), (2, b""))
        self.assertTrue(errors.startswith(b"pentrail: unknown option '--frobnicate'"))
        status, _, errors = self.run_to_the_end(PENTRAIL_DISPLAY="frobnicate")
        self.assertEqual(status, 2)
        self.assertIn(b"PENTRAIL_DISPLAY", errors)

    def test_without_a_display_the_report_is_the_whole_output(self):
        for arguments, variables in [
            (("--display=none",), {}),
            ((), {"PENTRAIL_DISPLAY": "none"}),
            ((), {"DISPLAY": None}),  # no window can be made
        ]:
            with self.subTest(arguments=arguments, variables=variables):
                status, output, errors = self.run_to_the_end(*arguments, **variables)
                self.assertEqual(status, 0)
                self.assertIsNotNone(harness.report_address(output), output)
                self.assertEqual(errors, b"")

    def test_at_the_console_the_report_waits_for_a_key(self):
        with self.run_program("--display=none") as run:
            prompt = harness.PROMPT.replace(" ", "").encode()
            harness.wait_until(lambda: prompt in run.console_text(), "the prompt", WINE_DEADLINE)
            self.assertIn(b"IllegalfunctioncallinmodulePENTRAIL", run.console_text())
            self.assertIsNone(run.process.poll())
            run.type_at_console(b"x")
            self.assertEqual(run.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
