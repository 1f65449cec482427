"""The Windows program under Wine, on an X server of the tests' own and in a Wine prefix of their
own: started from the desktop and from a console, typed into as a person types, looked at through
screenshots, fed keys from pipes and a file, ended by Q, by its close button and by the end of its
input; its zip and its installer, installed and removed.

The program, pentrail.exe, is named by the environment variable PENTRAIL_WINDOWS, its console twin
pentrail.com, the packages and the tests' pipe feeder are found beside it; without it the tests
are skipped (built_apart).
"""

import fcntl
import glob
import os
import pty
import pwd
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import zipfile

import built_apart
import harness
import png
import virtual_display
from pictures import BLACK, RED, SURFACE_HEIGHT, SURFACE_WIDTH, differences, saved_differences
from window import TITLE, WINDOW_STEPS, line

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
BUILD = os.path.dirname(PROGRAM)
# What a console runs for `pentrail`.
CONSOLE_PROGRAM = os.path.join(BUILD, "pentrail.com")
PIPE_FEEDER = os.path.join(BUILD, "tests", "windows_pipe.exe")
PACKAGE_NAME = "pentrail-*-windows-x86_64"


def windows_path(path):
    """A Linux path as the Windows programs under Wine name it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def package(extension):
    """The package with `extension` that make package-windows made beside the program. Without
    it the test is skipped, or fails where PENTRAIL_REQUIRE_BUILDS is set, as make test sets it."""
    found = glob.glob(os.path.join(BUILD, f"{PACKAGE_NAME}.{extension}"))
    if len(found) == 1:
        return found[0]
    missing = f"no {PACKAGE_NAME}.{extension} in {BUILD}; make package-windows makes it"
    if os.environ.get("PENTRAIL_REQUIRE_BUILDS"):
        raise AssertionError(missing)
    raise unittest.SkipTest(missing)


def utf16(text):
    return text.encode("utf-16-le")


def drawn_icon(size):
    """The icon of `size` that the Linux build drew, which the Windows program's is drawn as."""
    path = os.path.join(os.path.dirname(harness.BINARY), "packaging", "icons", f"pentrail-{size}.png")
    with open(path, "rb") as file:
        return png.Png(file.read())


def opaque_pixels(image):
    """The pixels of a Png, row by row, as 0xAARRGGBB numbers, as X's window icons have them."""
    return [0xFF000000 | image.colour(x, y) for y in range(image.height) for x in range(image.width)]


class WineRun:
    """The program for consoles started by Wine with `arguments`, its standard handles a terminal
    (the console it was started from) unless `stdin` or `stdout` redirect them, in `folder`."""

    def __init__(self, environment, folder, arguments=(), stdin=None, stdout=None):
        self._console, terminal = pty.openpty()
        # As large as a console window opens: 25 rows of 80 columns.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            [WINE, CONSOLE_PROGRAM, *arguments],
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
            [WINE, CONSOLE_PROGRAM, *arguments],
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

    def shown_windows(self):
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "."],
            env=self.environment, capture_output=True, check=False,
        ).stdout
        return [int(word) for word in found.split()]

    def window_icons(self, window):
        """The icons that the window gives the window manager (_NET_WM_ICON), by their width:
        each its pixels, row by row, as 0xAARRGGBB numbers."""
        text = subprocess.run(
            ["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"],
            env=self.environment, capture_output=True, check=True, text=True,
        ).stdout
        values = [int(value) for value in text.split("=", 1)[1].split(",")]
        icons = {}
        while values:
            width, height = values[:2]
            icons[width] = values[2 : 2 + width * height]
            values = values[2 + width * height :]
        return icons

    def test_a_start_from_the_desktop_shows_the_window_alone_with_the_programs_icon(self):
        # Wine's start opens the program as Explorer's double-click does, with ShellExecuteEx:
        # without a console, and without standard handles of its own.
        subprocess.run(
            [WINE, "start", "/unix", PROGRAM], env=self.environment, cwd=self.folder,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=WINE_DEADLINE, check=True,
        )
        window = self.wait_for_window()
        self.assertEqual(self.shown_windows(), [window], "no console window beside it")
        icons = self.window_icons(window)
        self.assertTrue(icons)
        for width, pixels in icons.items():
            with self.subTest(icon=width):
                self.assertTrue(pixels == opaque_pixels(drawn_icon(width)), "the drawn icon")
        self.wait_for_picture(window, set(), BLACK, "the blank black picture at the start")
        self.display.press(window, "d", "d", "4")
        self.wait_for_picture(window, {(161, 100), (162, 100)}, RED, "the window's keys")
        self.display.press(window, "q")
        harness.wait_until(lambda: not self.display.windows(TITLE), "the window to be gone",
                           WINE_DEADLINE)

    def test_keys_typed_while_the_program_is_stopped_are_all_kept(self):
        with self.run_program() as run:
            window = self.start_with_window(run)
            keys = ["d"] * 100 + ["s"] * 50
            dots = line((161, 100), (260, 100)) | line((260, 101), (260, 150))
            # Wine runs the program in the process it was started as.
            os.kill(run.process.pid, signal.SIGSTOP)
            try:
                for start in range(0, len(keys), 30):
                    self.display.press(window, *keys[start : start + 30])
            finally:
                os.kill(run.process.pid, signal.SIGCONT)
            self.wait_for_picture(window, dots, BLACK, "a dot for each of the 150 keys")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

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

    def assert_print_screen_saves_into(self, windows_folder, folder):
        """Print Screen saves the picture into the Pictures folder, `folder` here and
        `windows_folder` under Windows, and the title names its whole path."""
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
            where = re.fullmatch(re.escape(windows_folder) + r"\\(pentrail-\d{8}-\d{6}\.png)",
                                 title[len(prefix):])
            self.assertIsNotNone(where, title)
            [path] = glob.glob(os.path.join(glob.escape(folder), where.group(1)))
            with open(path, "rb") as file:
                image = png.Png(file.read())
            self.assertEqual((image.width, image.height), (SURFACE_WIDTH, SURFACE_HEIGHT))
            self.assertEqual((image.colour_type, image.bit_depth), (png.PALETTE_TYPE, 2))
            self.assertEqual(image.phys, (6, 5, 0), "each pixel 1.2 times as tall as wide")
            self.assertEqual(saved_differences(image, drawn, RED), [])
            harness.wait_until(lambda: self.display.windows(TITLE), "the plain title again")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_print_screen_saves_the_picture_into_the_pictures_folder(self):
        # Wine names the prefix's user after the Linux user.
        user = pwd.getpwuid(os.getuid()).pw_name
        folder = os.path.join(self.environment["WINEPREFIX"], "drive_c", "users", user, "Pictures")
        self.assert_print_screen_saves_into(f"C:\\users\\{user}\\Pictures", folder)

    def set_pictures_folder(self, windows_folder):
        """Makes `windows_folder` the user's Pictures folder, with regedit, which reads the
        UTF-16 of a .reg file whatever the locale, until the test ends."""
        key = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
        entries = os.path.join(self.folder, "pictures.reg")
        escaped = windows_folder.replace("\\", "\\\\")
        with open(entries, "wb") as file:
            file.write(utf16(f'\ufeffWindows Registry Editor Version 5.00\r\n\r\n[{key}]\r\n'
                             f'"My Pictures"="{escaped}"\r\n'))
        wine_tool = {"env": self.environment, "stdin": subprocess.DEVNULL,
                     "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL,
                     "timeout": WINE_DEADLINE}
        subprocess.run([WINE, "regedit", "/S", entries], check=True, **wine_tool)
        self.addCleanup(subprocess.run, [WINE, "reg", "delete", key, "/v", "My Pictures", "/f"],
                        check=False, **wine_tool)

    def test_print_screen_saves_into_a_pictures_folder_of_any_name(self):
        name = "Bilder Ärger 写真 x"
        folder = os.path.join(self.environment["WINEPREFIX"], "drive_c", name)
        os.mkdir(folder)
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.set_pictures_folder(f"C:\\{name}")
        self.assert_print_screen_saves_into(f"C:\\{name}", folder)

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
            ["/bin/sh", "-c", command, WINE, CONSOLE_PROGRAM],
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

    def test_a_pipe_of_windows_own_is_read_in_blocks_and_taken_only_as_far_as_used(self):
        # 100 MB: 60 of keys up to the Q, and 40 after it that the program leaves.
        keys = b"dswa" * 15_000_000 + b"q"
        rest = bytes(range(256)) * 156_250
        with open(os.path.join(self.folder, "keys"), "wb") as file:
            file.write(keys + rest)
        start = time.monotonic()
        result = subprocess.run(
            [WINE, PIPE_FEEDER, "keys", windows_path(CONSOLE_PROGRAM)],
            env=self.environment, cwd=self.folder, stdin=subprocess.DEVNULL,
            capture_output=True, timeout=WINE_DEADLINE,
        )
        seconds = time.monotonic() - start
        print(f"100 MB through a Windows pipe: {seconds:.1f} s, {100 / seconds:.0f} MB/s",
              file=sys.stderr)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(len(result.stdout), len(rest))
        self.assertTrue(result.stdout == rest, "the rest after the Q, exactly")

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
        # Within an 80-column console, and only the displays that Windows has.
        for help_line in output.split(b"\r\n"):
            self.assertLess(len(help_line), 80, help_line)
        for kind in (b"window", b"none"):
            self.assertIn(kind, output)
        for kind in (b"kitty", b"sixel", b"half-blocks", b"sextants", b"braille"):
            self.assertNotIn(kind, output)
        self.assertEqual(self.run_to_the_end("--version")[:2], (0, b"pentrail 1.0.0\r\n"))
        status, output, errors = self.run_to_the_end("--frobnicate")
        self.assertEqual((status, output), (2, b""))
        self.assertTrue(errors.startswith(b"pentrail: unknown option '--frobnicate'"))
        status, _, errors = self.run_to_the_end(PENTRAIL_DISPLAY="frobnicate")
        self.assertEqual(status, 2)
        self.assertIn(b"PENTRAIL_DISPLAY", errors)

    def test_pentrail_typed_at_cmd_runs_the_console_program_and_gives_its_status(self):
        for command, status, output in [
            ("pentrail --version", 0, b"pentrail 1.0.0\r\n"),
            ("pentrail --frobnicate", 2, b""),
        ]:
            with self.subTest(command):
                result = subprocess.run(
                    [WINE, "cmd", "/c", command], env=self.environment, cwd=BUILD,
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=WINE_DEADLINE,
                )
                self.assertEqual((result.returncode, result.stdout), (status, output))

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


class PackageTest(WineTestCase):
    def test_both_programs_have_the_version_information(self):
        for program in (PROGRAM, CONSOLE_PROGRAM):
            with open(program, "rb") as file:
                data = file.read()
            for name, value in [
                ("ProductName", "pentrail"),
                ("ProductVersion", "1.0.0"),
                ("FileDescription", "Draws with a one-pixel pen on a four-colour screen"),
            ]:
                with self.subTest(program=os.path.basename(program), name=name):
                    # A string's name, its terminating zero and padding, then its value.
                    self.assertRegex(data, re.escape(utf16(name)) + rb"(\x00\x00)+" +
                                     re.escape(utf16(value)))

    def test_the_zip_holds_both_programs_and_a_start_text_with_windows_line_ends(self):
        with zipfile.ZipFile(package("zip")) as archive:
            files = {os.path.basename(name): name for name in archive.namelist()
                     if not name.endswith("/")}
            self.assertEqual(set(files), {"pentrail.exe", "pentrail.com", "START.txt"})
            text = archive.read(files["START.txt"])
        self.assertTrue(text.endswith(b"\r\n"))
        for start_line in text.split(b"\r\n"):
            self.assertNotIn(b"\n", start_line)
            self.assertLess(len(start_line), 80, start_line)
        self.assertIn(b"pentrail.com", text)

    def wine_tool(self, *arguments, check=True):
        return subprocess.run(
            [WINE, *arguments], env=self.environment, stdin=subprocess.DEVNULL,
            capture_output=True, timeout=WINE_DEADLINE, check=check,
        )

    def installed(self):
        """What the installer leaves: the files in Program Files, the Start menu entries, whether
        its registry key and an uninstall entry of its own are there."""
        drive = os.path.join(self.environment["WINEPREFIX"], "drive_c")
        folder = os.path.join(drive, "Program Files", "pentrail")
        files = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        shortcuts = glob.glob(os.path.join(drive, "**", "Start Menu", "Programs", "pentrail.lnk"),
                              recursive=True)
        key = self.wine_tool("reg", "query", r"HKLM\Software\pentrail", check=False).returncode == 0
        uninstall = self.wine_tool(
            "reg", "query", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s"
        ).stdout
        has_uninstall_entry = re.search(rb"DisplayName\s+REG_SZ\s+pentrail\s", uninstall) is not None
        return files, len(shortcuts), key, has_uninstall_entry

    def test_the_installer_installs_into_program_files_with_a_start_menu_entry_and_uninstalls(self):
        installer = windows_path(package("msi"))
        self.assertEqual(self.installed(), ([], 0, False, False))
        self.wine_tool("msiexec", "/i", installer, "/qn")
        self.assertEqual(self.installed(),
                         (["START.txt", "pentrail.com", "pentrail.exe"], 1, True, True))
        self.wine_tool("msiexec", "/x", installer, "/qn")
        self.assertEqual(self.installed(), ([], 0, False, False))


if __name__ == "__main__":
    unittest.main()
