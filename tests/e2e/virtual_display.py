"""An X server of the tests' own (Xvfb, on a display number it picks free) and what a person does
with a window on it: waits until it is shown, types into it with real key events (XTEST), looks
at it, and closes it as a window manager's close button does.

The closing tool is named by the environment variable CLOSE_WINDOW, and the tool that types a
burst of keys fast by TYPE_KEYS.
"""

import contextlib
import os
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

import harness

SCREEN = "1280x1024x24"
IMPORT = "/usr/bin/import"


def _tool_path(variable, tool):
    path = os.environ.get(variable, "")
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise SystemExit(f"{variable}={path!r} must name the built {tool} tool")
    return path


CLOSE_WINDOW = _tool_path("CLOSE_WINDOW", "e2e_close_window")
TYPE_KEYS = _tool_path("TYPE_KEYS", "e2e_type_keys")

_PPM_HEADER = re.compile(rb"\AP6\s+(\d+)\s+(\d+)\s+255\s")


class Screenshot:
    """A window's pixels, each an 0xRRGGBB number."""

    def __init__(self, ppm):
        header = _PPM_HEADER.match(ppm)
        if not header:
            raise AssertionError(f"not an 8-bit PPM image: {ppm[:20]!r}")
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self._pixels = ppm[header.end() :]
        if len(self._pixels) != 3 * self.width * self.height:
            raise AssertionError(f"a {self.width}x{self.height} PPM image of the wrong size")

    def pixel(self, x, y):
        start = 3 * (y * self.width + x)
        return int.from_bytes(self._pixels[start : start + 3], "big")

    def pixels(self):
        """The pixels row by row, three bytes (red, green, blue) each."""
        return self._pixels

    def is_span_of(self, rgb, y, left, right):
        """Whether the pixels from `left` to before `right` in row `y` are all of colour `rgb`."""
        start = 3 * (y * self.width + left)
        return self._pixels[start : start + 3 * (right - left)] == rgb.to_bytes(3, "big") * (
            right - left
        )


# The fonts that every client of the tests' displays draws text in, whatever else is installed:
# DejaVu alone (fonts-dejavu-core), text in DejaVu Sans Mono (also where a terminal asks for a
# font that is not there), and the characters it lacks (braille among them) from DejaVu Sans,
# with a font cache of the tests' own.
FONTS_CONFIGURATION = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans Mono</string></edit>
  </match>
  <alias binding="same">
    <family>monospace</family>
    <prefer><family>DejaVu Sans Mono</family><family>DejaVu Sans</family></prefer>
  </alias>
  <alias binding="same">
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
  <alias binding="same">
    <family>DejaVu Sans Mono</family>
    <default><family>DejaVu Sans</family></default>
  </alias>
</fontconfig>
"""


def tests_fonts_environment(directory):
    """Writes the fonts' configuration into `directory`; the environment that makes a client
    draw with those fonts alone."""
    path = os.path.join(directory, "fonts.conf")
    with open(path, "w") as configuration:
        configuration.write(FONTS_CONFIGURATION.format(cache=os.path.join(directory, "cache")))
    return {"FONTCONFIG_FILE": path}


class VirtualDisplay:
    """Xvfb with one screen, started on a free display number (`name`, e.g. ":3") and ended by
    `close`. There is no window manager. Its clients draw text in the tests' fonts alone."""

    def __init__(self):
        self._fonts = tempfile.TemporaryDirectory(prefix="pentrail-fonts-")
        self._log = tempfile.TemporaryFile()
        reader, writer = os.pipe()
        try:
            self._server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", SCREEN, "-nolisten", "tcp"]
                + ["-noreset"],
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=self._log,
                pass_fds=(writer,),
                start_new_session=True,
            )
        finally:
            os.close(writer)
        try:
            self.name = ":" + self._display_number(reader)
        except BaseException:
            self.close()
            raise
        finally:
            os.close(reader)
        self._environment = {
            **harness.program_environment(),
            **tests_fonts_environment(self._fonts.name),
            "DISPLAY": self.name,
        }

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        end(self._server)
        self._log.close()
        self._fonts.cleanup()

    @contextlib.contextmanager
    def frozen(self):
        """Stops the X server (SIGSTOP) for the block, as a hung server is, then lets it go on."""
        os.kill(self._server.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self._server.pid, signal.SIGCONT)

    def _display_number(self, reader):
        """The number Xvfb writes to its display descriptor once it accepts clients."""
        deadline = time.monotonic() + harness.DEADLINE
        written = b""
        while not written.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([reader], [], [], left)[0]:
                raise AssertionError(f"Xvfb did not start within {harness.DEADLINE:g} s")
            chunk = os.read(reader, 16)
            if not chunk:
                self._log.seek(0)
                raise AssertionError(f"Xvfb ended: {self._log.read().decode(errors='replace')}")
            written += chunk
        return written.decode().strip()

    def fonts_environment(self):
        """What makes a client, also one of another display, draw text in the tests' fonts."""
        return {"FONTCONFIG_FILE": self._environment["FONTCONFIG_FILE"]}

    def start_client(self, argv, environment=None):
        """Starts `argv` as a client of this display, in a session of its own, with `environment`
        added to the display's, its output discarded; returns its process."""
        return subprocess.Popen(
            argv,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env={**self._environment, **(environment or {})},
            start_new_session=True,
        )

    def _run(self, argv, check=True):
        result = subprocess.run(
            argv,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            env=self._environment,
            timeout=harness.DEADLINE,
        )
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(argv)} failed: {result.stderr.decode().strip()}")
        return result.stdout

    def windows(self, title, only_shown=False):
        """The ids of the windows titled exactly `title`; with `only_shown`, only mapped ones."""
        shown = ["--onlyvisible"] if only_shown else []
        return self._search(*shown, "--name", f"^{re.escape(title)}$")

    def windows_of_class(self, name, only_shown=False):
        """The ids of the windows of the X class `name`; with `only_shown`, only mapped ones."""
        shown = ["--onlyvisible"] if only_shown else []
        return self._search(*shown, "--class", name)

    def _search(self, *criteria):
        found = self._run(["xdotool", "search", *criteria], check=False)
        return [int(word) for word in found.split()]

    def title(self, window):
        return self._run(["xdotool", "getwindowname", str(window)]).decode().rstrip("\n")

    def title_properties(self, window):
        """The window's title as each of its title properties holds it, by the property's name:
        _NET_WM_NAME in UTF-8, and the old WM_NAME in Latin-1 (xprop prints both in UTF-8)."""
        argv = ["xprop", "-id", str(window), "-notype", "_NET_WM_NAME", "WM_NAME"]
        lines = self._run(argv, check=False).decode().splitlines()
        return {
            name: value[1:-1]
            for name, _, value in (line.partition(" = ") for line in lines)
            if value.startswith('"')
        }

    def wait_for_window(self, title):
        """Waits until exactly one window titled `title` is shown; returns its id."""
        shown = harness.wait_until(
            lambda: self.windows(title, only_shown=True), f"a window titled {title}"
        )
        if len(shown) != 1:
            raise AssertionError(f"{len(shown)} windows titled {title}: {shown}")
        return shown[0]

    def wait_until_no_window(self, title):
        harness.wait_until(lambda: not self.windows(title), f"the window {title} to be gone")

    def focus(self, window):
        """Gives `window` the keyboard focus and waits until it has it."""
        self._run(["xdotool", "windowfocus", "--sync", str(window)])
        harness.wait_until(
            lambda: self._run(["xdotool", "getwindowfocus"]).strip() == str(window).encode(),
            f"window {window} to have the focus",
        )

    def press(self, window, *keys):
        """Focuses `window` and types keys by their X key names (`d`, `D`, `space`, `ctrl+c`),
        as real key presses and releases."""
        self.focus(window)
        self._run(["xdotool", "key", *keys])

    def hold_key(self, window, key):
        """Focuses `window` and presses the key named `key`, held until `release_key`."""
        self.focus(window)
        self._run(["xdotool", "keydown", key])

    def release_key(self, key):
        """Releases a key that `hold_key` pressed."""
        self._run(["xdotool", "keyup", key])

    def type_burst(self, window, keys):
        """Focuses `window` and types the string `keys` (lower case letters, digits and spaces)
        as real key presses and releases, as fast as the server takes them."""
        self.focus(window)
        self._run([TYPE_KEYS, keys])

    def move_pointer(self, x, y):
        self._run(["xdotool", "mousemove", str(x), str(y)])

    def move_pointer_over(self, window, x, y):
        """Moves the pointer to (`x`, `y`) of `window`."""
        self._run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])

    def click(self, window, x, y):
        """Clicks the first pointer button at (`x`, `y`) of `window`."""
        self.move_pointer_over(window, x, y)
        self._run(["xdotool", "click", "1"])

    def drag(self, window, start, end):
        """Moves the pointer from `start` to `end`, points of `window`, the first button held,
        in a few steps as a hand does."""
        (x0, y0), (x1, y1) = start, end
        self.move_pointer_over(window, x0, y0)
        self._run(["xdotool", "mousedown", "1"])
        for step in range(1, 5):
            self.move_pointer_over(window, x0 + (x1 - x0) * step // 4, y0 + (y1 - y0) * step // 4)
        self._run(["xdotool", "mouseup", "1"])

    def move(self, window, x, y):
        self._run(["xdotool", "windowmove", str(window), str(x), str(y)])

    def resize(self, window, width, height):
        self._run(["xdotool", "windowsize", str(window), str(width), str(height)])

    def screenshot(self, window):
        return Screenshot(self._run([IMPORT, "-window", str(window), "-depth", "8", "ppm:-"]))

    def close_window(self, window):
        """Sends `window` the WM_DELETE_WINDOW message, as a window manager's close button does;
        fails when the window does not take that message."""
        self._run([CLOSE_WINDOW, str(window)])


class XtermRun(harness.ShellRun):
    """The program run by the shell in an xterm on `display`, which emulates a VT340, so that it
    shows sixel images. The xterm has the window title `title`, the fixed font of 6 by 13 pixel
    cells, an inner border of `BORDER` pixels, and the colours `BACKGROUND`, `FOREGROUND` and
    `CURSOR`, none of them one of the program's, and the further `options`. The program itself
    sees no display."""

    FONT_CELL = (6, 13)
    BORDER = 2
    BACKGROUND, FOREGROUND, CURSOR = 0x203040, 0x405060, 0x708090

    def __init__(
        self, display, title, command='"$PENTRAIL"', columns=80, rows=24, options=()
    ):
        self._display = display
        self.title = title
        self._options = list(options)
        super().__init__(command, False, None, columns, rows)

    def _open_terminal(self, argv, columns, rows, resources):
        xterm = self._display.start_client(
            ["xterm", "-ti", "vt340", "-T", self.title, "-fn", "6x13", *self._options]
            + ["-b", str(self.BORDER), "-geometry", f"{columns}x{rows}"]
            + ["-bg", f"#{self.BACKGROUND:06X}", "-fg", f"#{self.FOREGROUND:06X}"]
            + ["-cr", f"#{self.CURSOR:06X}", "-e", *argv]
        )
        resources.callback(end, xterm)
        self.window = self._display.wait_for_window(self.title)

    def cell_rectangle(self, column, row):
        """Where the text cell at `column`, `row` is in the window: (left, top, width, height)."""
        width, height = self.FONT_CELL
        return self.BORDER + column * width, self.BORDER + row * height, width, height


class KonsoleRun(harness.ShellRun):
    """The program run by the shell in Konsole on `display`, in a D-Bus session of its own as on a
    desktop, drawn through Qt's X11 platform; its menu bar and tab bar hidden and its scrollbar
    off, so that the window holds the toolbar and the terminal alone. The program itself sees no
    display."""

    def __init__(self, display, command='"$PENTRAIL"', columns=110, rows=30):
        self._display = display
        super().__init__(command, False, None, columns, rows)

    def _open_terminal(self, argv, columns, rows, resources):
        konsole = self._display.start_client(
            ["dbus-run-session", "--", "konsole", "--nofork", "--hide-menubar", "--hide-tabbar"]
            + ["-p", f"TerminalColumns={columns}", "-p", f"TerminalRows={rows}"]
            + ["-p", "ScrollBarPosition=2", "-e", *argv],
            {"QT_QPA_PLATFORM": "xcb"},
        )
        resources.callback(self._end_konsole, konsole)
        shown = harness.wait_until(
            lambda: self._display.windows_of_class("konsole", only_shown=True), "Konsole's window"
        )
        if len(shown) != 1:
            raise AssertionError(f"{len(shown)} Konsole windows: {shown}")
        self.window = shown[0]

    def _end_konsole(self, session):
        """Ends Konsole with the D-Bus session it runs in, and waits until its window is gone."""
        end_session(session)
        harness.wait_until(
            lambda: not self._display.windows_of_class("konsole"), "Konsole's window to be gone"
        )


class XfceTerminalRun(harness.ShellRun):
    """The program run by the shell in xfce4-terminal (VTE) on `display`, in a D-Bus session of
    its own, with the window title `title`, the font DejaVu Sans Mono at 6 points, and no menu
    bar, toolbar or scrollbar. The program itself sees no display."""

    def __init__(self, display, title, command='"$PENTRAIL"', columns=170, rows=56):
        self._display = display
        self.title = title
        self.columns = columns
        super().__init__(command, False, None, columns, rows)

    def _open_terminal(self, argv, columns, rows, resources):
        terminal = self._display.start_client(
            ["dbus-run-session", "--", "xfce4-terminal", "--disable-server", "-T", self.title]
            + [f"--geometry={columns}x{rows}", "--font=DejaVu Sans Mono 6", "--hide-menubar"]
            + ["--hide-toolbar", "--hide-scrollbar", "-x"]
            # VTE switches IUTF8 on a moment after it starts the command, which could be after
            # the shell notes the modes before the run: on from the start, it changes nothing.
            + ["/bin/sh", "-c", 'stty iutf8 && exec "$@"', "sh", *argv]
        )
        resources.callback(end_session, terminal)
        self.window = self._display.wait_for_window(self.title)


def end_session(session):
    """Ends a D-Bus session started by `start_client` and the clients in it, all in the process
    group that the session leads."""
    try:
        os.killpg(session.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    end(session)


def end(process):
    """Ends `process`, killing it when it does not end within the deadline."""
    process.terminate()
    try:
        process.wait(timeout=harness.DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class DisplayTestCase(unittest.TestCase):
    """Tests that share one X server of their own, `self.display`."""

    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
