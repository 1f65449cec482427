"""The program's window on a Wayland compositor, Debian's weston, and no X server for the program:
weston's X11 back end inside an X server of the tests' own gives it a real keyboard seat and a
window to take screenshots of; the program sees only WAYLAND_DISPLAY. And weston's headless back
end, which has no seat: no window system for the program at all."""

import ctypes
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import png
import virtual_display
from pictures import (
    CENTRE, PALETTE, RED, WHITE, differences, line, picture_rectangle, saved_differences,
)

# The X class of weston's output window.
COMPOSITOR_CLASS = "Weston Compositor"
OUTPUT_WIDTH, OUTPUT_HEIGHT = 1200, 900
SOCKET = "pentrail-wayland-0"

# Laps of a rectangle, each back at the centre, then steps inside it: one key lost or out of its
# place moves the last dots off where they belong.
LAP_WIDTH, LAP_HEIGHT = 100, 80
LAP = "d" * LAP_WIDTH + "s" * LAP_HEIGHT + "a" * LAP_WIDTH + "w" * LAP_HEIGHT
LAP_DOTS = (
    line(CENTRE, (160 + LAP_WIDTH, 100))
    | line((160 + LAP_WIDTH, 100), (160 + LAP_WIDTH, 100 + LAP_HEIGHT))
    | line((160, 100 + LAP_HEIGHT), (160 + LAP_WIDTH, 100 + LAP_HEIGHT))
    | line(CENTRE, (160, 100 + LAP_HEIGHT))
)
# More keys than SDL's queue has room for events (three for each key).
BURST_KEYS = LAP * 160 + "sdsd"
# How many of them are typed at a time: fewer than the compositor holds for the program, so that
# its reading thread has a little time to read them however busy the machine is.
KEYS_AT_A_TIME = 200
BURST_DOTS = LAP_DOTS | {(161, 101), (161, 102), (162, 102)}
# Fewer keys than the compositor keeps for a stopped client: weston dropped the program's
# connection after 350 to 450 keys in our tries.
KEYS_WHILE_STOPPED = "d" * 100 + "s" * 90 + "a" * 10
DOTS_WHILE_STOPPED = line((161, 100), (260, 100)) | line((260, 101), (260, 190)) | line(
    (259, 190), (250, 190)
)


class Weston:
    """weston with `arguments`, its socket in a runtime folder of its own, ended by `close`."""

    def __init__(self, arguments, environment, settings=""):
        self.runtime = tempfile.mkdtemp(prefix="pentrail-wayland-")
        os.chmod(self.runtime, 0o700)
        # Without its on-screen keyboard, which would come up over the program's window as soon
        # as the window takes text input; then `settings`, more of weston.ini.
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as file:
            file.write("[input-method]\npath=\n" + settings)
        self._process = subprocess.Popen(
            ["weston", f"--config={config}", *arguments, f"--socket={SOCKET}", "--idle-time=0"],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env={**harness.program_environment(), **environment, "XDG_RUNTIME_DIR": self.runtime},
            start_new_session=True,
        )
        harness.wait_until(
            lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), "weston's socket"
        )

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        self._process.terminate()
        self._process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def freeze(self):
        """Stops the compositor (SIGSTOP), as a hung one is, until `thaw`."""
        os.kill(self._process.pid, signal.SIGSTOP)

    def thaw(self):
        os.kill(self._process.pid, signal.SIGCONT)

    def environment(self):
        """What a client of this compositor, and of nothing else, needs in its environment."""
        return {"WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": self.runtime}

    def command(self):
        """The shell command that starts the program on this compositor, and on nothing else."""
        return (
            f"env -u DISPLAY WAYLAND_DISPLAY={SOCKET} XDG_RUNTIME_DIR={shlex.quote(self.runtime)}"
            ' "$PENTRAIL"'
        )


class MainThreadHeld:
    """The program's main thread held still (a ptrace stop), while its other threads run on: as
    the program is while it is busy drawing, and unlike a stopped program."""

    SEIZE, INTERRUPT, DETACH = 0x4206, 0x4207, 17
    ALL_THREADS = 0x40000000  # __WALL: waitpid sees a thread that is not its own child

    def __init__(self, pid):
        self._pid = pid
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]

    def _ptrace(self, request):
        if self._libc.ptrace(request, self._pid, None, None) != 0:
            raise OSError(ctypes.get_errno(), f"ptrace {request:#x} of {self._pid}")

    def __enter__(self):
        self._ptrace(self.SEIZE)
        self._ptrace(self.INTERRUPT)
        os.waitpid(self._pid, self.ALL_THREADS)
        return self

    def __exit__(self, *exception):
        self._ptrace(self.DETACH)


class Crop:
    """The part of a screenshot at `left`, `top`, `width` x `height`, as a screenshot. The tests
    keep weston's pointer at the output's top left corner: there, on a part that covers the whole
    output, every pixel counts as `corner_rgb`."""

    POINTER = 32

    def __init__(self, shot, left, top, width, height, corner_rgb):
        self._shot, self._left, self._top = shot, left, top
        self.width, self.height = width, height
        self._corner_rgb = corner_rgb if (left, top) == (0, 0) else None

    def pixel(self, x, y):
        if self._corner_rgb is not None and x < self.POINTER and y < self.POINTER:
            return self._corner_rgb
        return self._shot.pixel(self._left + x, self._top + y)

    def is_span_of(self, rgb, y, left, right):
        return all(self.pixel(x, y) == rgb for x in range(left, right))


def region_of(shot, rgb):
    """The smallest rectangle of the screenshot that holds every pixel of colour `rgb`."""
    rows = [y for y in range(shot.height) if any(shot.pixel(x, y) == rgb for x in range(0, shot.width, 4))]
    if not rows:
        return None
    columns = [x for x in range(shot.width) if shot.pixel(x, rows[len(rows) // 2]) == rgb]
    top, bottom = rows[0], rows[-1]
    while top > 0 and shot.pixel(columns[0], top - 1) == rgb:
        top -= 1
    while bottom + 1 < shot.height and shot.pixel(columns[0], bottom + 1) == rgb:
        bottom += 1
    return columns[0], top, columns[-1] - columns[0] + 1, bottom - top + 1


def cpu_seconds_and_wakeups(pid):
    """The processor time that `pid` has used, to the nanosecond, and the times it went to
    sleep: its own figures, which other processes' load does not change."""
    with open(f"/proc/{pid}/schedstat") as schedstat:
        run_nanoseconds = int(schedstat.read().split()[0])
    with open(f"/proc/{pid}/status") as status:
        switches = next(
            int(entry.split()[1]) for entry in status if entry.startswith("voluntary_ctxt_switches")
        )
    return run_nanoseconds / 1e9, switches


def focused_output(display):
    """Weston's output window on `display` once it shows, given the X keyboard focus. It takes the
    focus before any client of weston starts: a move of the focus onto the output while a client
    has the seat's keyboard makes weston's X11 back end take the keyboard from the client and give
    it back, which it at times failed to do (wl_keyboard.leave and no enter after it), and the
    client then got no key at all."""
    output = harness.wait_until(
        lambda: display.windows_of_class(COMPOSITOR_CLASS), "weston's output window"
    )[0]
    display.focus(output)
    return output


class WaylandWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = virtual_display.VirtualDisplay()
        cls.weston = Weston(
            ["--backend=x11-backend.so", "--use-pixman", f"--width={OUTPUT_WIDTH}",
             f"--height={OUTPUT_HEIGHT}"],
            {"DISPLAY": cls.display.name},
        )
        cls.output = focused_output(cls.display)
        # Weston draws its pointer into the output where the X server's pointer last moved over
        # the output window, and in the output's middle before that: the pointer goes to the
        # output's top left corner, which Crop leaves out.
        cls.display.move_pointer(1, 1)
        cls.display.move_pointer(0, 0)

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        cls.display.close()

    def wait_for_window_picture(self, dots, background, what, size=None):
        """Waits until the compositor shows the program's window with the picture: its canvas is
        where the background colour is, border and all; with `size`, that big."""

        def differences_now():
            shot = self.display.screenshot(self.output)
            region = region_of(shot, PALETTE[background])
            if not region:
                return ["no window with that background"]
            if size and region[2:] != size:
                return [f"the canvas is {region[2]}x{region[3]}"]
            return differences(Crop(shot, *region, PALETTE[background]), dots, background)

        harness.wait_for_no_differences(differences_now, what)

    def dots_right_of_the_centre(self):
        """How many white dots the window shows on the centre's row right of the centre, one
        after another."""
        shot = self.display.screenshot(self.output)
        region = region_of(shot, PALETTE[RED])
        if not region:
            return 0
        left, top, width, height = picture_rectangle(*region[2:])
        row = region[1] + int(top + (CENTRE[1] + 0.5) * height / 200)
        count = 0
        while CENTRE[0] + count + 1 < 320:
            column = region[0] + int(left + (CENTRE[0] + count + 1.5) * width / 320)
            if shot.pixel(column, row) != WHITE:
                break
            count += 1
        return count

    def start(self, run):
        """Starts the program and turns its picture red; returns its process id. The window takes
        the seat's keyboard focus some time after it is mapped: "4" is typed until it shows."""
        run.start()
        pid = run.program_pid()

        def turned_red():
            self.display.press(self.output, "4")
            return region_of(self.display.screenshot(self.output), PALETTE[RED])

        harness.wait_until(turned_red, "the program's window to take the colour key")
        self.wait_for_window_picture(set(), RED, "the program's red picture")
        return pid

    def assert_ended_normally(self, run):
        self.assertEqual(run.exit_status(), 0)
        self.assertEqual(run.modes_after(), "same")
        self.assertEqual(run.processes_left(), [])

    def test_the_window_draws_what_is_typed_into_it_switches_full_screen_and_q_ends(self):
        with harness.TerminalRun(self.weston.command()) as run:
            self.start(run)
            self.display.press(self.output, "d", "d", "D", "w")
            drawn = line((161, 100), (163, 100)) | {(163, 99)}
            self.wait_for_window_picture(drawn, RED, "the dots typed into the window")
            self.display.press(self.output, "alt+Return")
            self.wait_for_window_picture(
                drawn, RED, "the picture full screen", (OUTPUT_WIDTH, OUTPUT_HEIGHT)
            )
            self.display.press(self.output, "alt+Return")
            self.display.press(self.output, "a")
            self.wait_for_window_picture(drawn | {(162, 99)}, RED, "the window again")
            self.display.press(self.output, "q")
            self.assert_ended_normally(run)

    def test_a_held_key_repeats_until_it_is_released(self):
        with harness.TerminalRun(self.weston.command()) as run:
            self.start(run)
            self.display.hold_key(self.output, "d")
            try:
                harness.wait_until(
                    lambda: self.dots_right_of_the_centre() >= 10, "the held key to repeat"
                )
            finally:
                self.display.release_key("d")
            # The line grows no more once the release is taken.
            def stays_as_long():
                count = self.dots_right_of_the_centre()
                return harness.holds_for(lambda: self.dots_right_of_the_centre() == count, 1)

            harness.wait_until(stays_as_long, "the repeat to stop")
            count = self.dots_right_of_the_centre()
            self.wait_for_window_picture(
                line((161, 100), (160 + count, 100)), RED, f"{count} dots of the held key"
            )
            self.display.press(self.output, "q")
            self.assert_ended_normally(run)

    def test_print_screen_saves_the_picture_as_shown(self):
        command = 'mkdir Pictures && HOME="$PWD" XDG_CONFIG_HOME="$PWD/config" '
        command += self.weston.command()
        with harness.TerminalRun(command) as run:
            self.start(run)
            self.display.press(self.output, "d", "s")
            drawn = {(161, 100), (161, 101)}
            self.wait_for_window_picture(drawn, RED, "the picture to save")
            self.display.press(self.output, "Print")
            # Written under a hidden name, then renamed.
            saved = harness.wait_until(
                lambda: [name for name in os.listdir(run.path("Pictures")) if name[0] != "."],
                "the saved picture",
            )
            self.assertRegex(saved[0], r"\Apentrail-\d{8}-\d{6}\.png\Z")
            with open(run.path(f"Pictures/{saved[0]}"), "rb") as file:
                image = png.Png(file.read())
            self.assertEqual(saved_differences(image, drawn, RED), [])
            self.display.press(self.output, "q")
            self.assert_ended_normally(run)

    def test_where_the_compositor_draws_no_title_bar_the_windows_own_moves_and_closes_it(self):
        with harness.TerminalRun(self.weston.command()) as run:
            self.start(run)
            try:
                shot = self.display.screenshot(self.output)
                left, top, width, _ = region_of(shot, PALETTE[RED])
                # Over the window the pointer shows as the window's arrow: its tip black, white
                # inside.
                self.display.move_pointer_over(self.output, left + 200, top + 100)
                harness.wait_until(
                    lambda: self.display.screenshot(self.output).pixel(left + 201, top + 104)
                    == WHITE,
                    "the pointer's arrow over the window",
                )
                # The bar is above the picture's border, the close box at its right end.
                self.display.drag(self.output, (left + 100, top - 10), (left + 160, top + 40))
                def moved():
                    region = region_of(self.display.screenshot(self.output), PALETTE[RED])
                    return region and region[:2] == (left + 60, top + 50)

                harness.wait_until(moved, "the window to follow the pointer")
                self.display.click(self.output, left + 60 + width - 10, top + 50 - 10)
                self.assert_ended_normally(run)
            finally:
                self.display.move_pointer(1, 1)
                self.display.move_pointer(0, 0)

    def test_a_burst_of_keys_typed_while_the_program_is_busy_all_draw_and_q_ends(self):
        with harness.TerminalRun(self.weston.command()) as run:
            pid = self.start(run)
            with MainThreadHeld(pid):
                for start in range(0, len(BURST_KEYS), KEYS_AT_A_TIME):
                    self.display.type_burst(self.output, BURST_KEYS[start : start + KEYS_AT_A_TIME])
            self.wait_for_window_picture(BURST_DOTS, RED, f"the {len(BURST_KEYS)} keys' dots")
            self.display.press(self.output, "q")
            self.assert_ended_normally(run)

    def test_keys_typed_while_it_is_stopped_all_draw(self):
        with harness.TerminalRun(self.weston.command()) as run:
            pid = self.start(run)
            os.kill(pid, signal.SIGSTOP)
            try:
                self.display.type_burst(self.output, KEYS_WHILE_STOPPED)
            finally:
                os.kill(pid, signal.SIGCONT)
            self.wait_for_window_picture(DOTS_WHILE_STOPPED, RED, "a dot for each of the keys")
            self.display.press(self.output, "q")
            self.assert_ended_normally(run)

    def test_an_idle_window_waits_on_the_compositor_and_sigterm_ends_it(self):
        with harness.TerminalRun(self.weston.command()) as run:
            pid = self.start(run)
            time.sleep(1)
            seconds, wakeups = cpu_seconds_and_wakeups(pid)
            started = time.monotonic()
            time.sleep(3)
            seconds_after, wakeups_after = cpu_seconds_and_wakeups(pid)
            share = (seconds_after - seconds) / (time.monotonic() - started)
            print(f"\nidle on Wayland: {share:.2%} of a core, {wakeups_after - wakeups} wake-ups in 3 s")
            self.assertLess(share, 0.01)
            # Looking every few milliseconds would wake it hundreds of times.
            self.assertLess(wakeups_after - wakeups, 30)
            os.kill(pid, signal.SIGTERM)
            self.assert_ended_normally(run)

    def test_a_stopped_compositor_keeps_neither_a_signal_nor_q_from_ending_the_program(self):
        for name, end in [
            ("SIGTERM", lambda run, pid: os.kill(pid, signal.SIGTERM)),
            ("Q at the terminal", lambda run, pid: run.terminal.press("q")),
        ]:
            with self.subTest(name), harness.TerminalRun(self.weston.command()) as run:
                pid = self.start(run)
                # Frozen while the program idles, not inside a present.
                harness.wait_until(
                    lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.5),
                    "the program to idle",
                )
                self.weston.freeze()
                try:
                    end(run, pid)
                    self.assert_ended_normally(run)
                finally:
                    self.weston.thaw()


class CompositorWithoutSeatTest(unittest.TestCase):
    def test_a_compositor_without_a_keyboard_is_no_window_system(self):
        with Weston(["--backend=headless-backend.so"], {}) as weston:
            with harness.TerminalRun(weston.command()) as run:
                run.start()
                run.wait_at_prompt()
                rows = run.terminal.screen()
                self.assertTrue(any(harness.REPORT_ROW.match(row) for row in rows), rows)
                run.terminal.press("x")
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.processes_left(), [])


if __name__ == "__main__":
    unittest.main()
