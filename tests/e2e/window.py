"""The program's window on an X server of the tests' own: started from a real terminal, typed
into as a person types (into the window and at the terminal), looked at through screenshots, and
ended by Q, by closing the window, and by the end of redirected input."""

import dataclasses
import os
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import png
import virtual_display
from pictures import (
    BLACK,
    CENTRE,
    FRAME,
    FRAME_KEYS,
    MAGENTA,
    RED,
    SURFACE_HEIGHT,
    SURFACE_WIDTH,
    YELLOW,
    WHITE,
    differences,
    line,
    picture_rectangle,
    saved_differences,
)

TITLE = "PENTRAIL"
DESKTOP_ENTRY = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "pentrail.desktop")
# Where the mouse pointer covers no part of the window in a screenshot.
FAR_CORNER = (1279, 1023)

@dataclasses.dataclass(frozen=True)
class Step:
    """Keys typed into the window (X key names), then at the terminal (tmux key names), and the
    whole picture they leave: every dot, and the background colour number."""

    name: str
    dots: set
    background: int
    window_keys: tuple = ()
    terminal_keys: tuple = ()


LINE = line((161, 100), (164, 100))
TURN = {(164, 99), (164, 98), (163, 98), (163, 99)}
DRAWN = LINE | TURN
# The colour keys as typed, upper and lower case mixed, each with its colour number: 0 to 9,
# then Y U I O P for 10 to 14. Black comes after 9, where it is a change.
COLOUR_KEYS = [(key, "0123456789YUIOP".index(key.upper())) for key in "1234567890yUiOp"]

WINDOW_STEPS = [
    Step("D: the first dot, right of the centre", {(161, 100)}, BLACK, ("d",)),
    Step("a line of dots, upper case alike", LINE, BLACK, ("D", "d", "D")),
    Step("W, A and S move up, left and down", DRAWN, BLACK, ("w", "W", "a", "S")),
    *(
        Step(f"colour key {key}: colour {number}, the dots stay", DRAWN, number, (key,))
        for key, number in COLOUR_KEYS
    ),
    Step(
        "arrows, F1, Enter, Esc, Ctrl+C and another letter change nothing; then A",
        DRAWN | {(162, 99)},
        YELLOW,
        ("Up", "Down", "Left", "Right", "F1", "Return", "Escape", "ctrl+c", "x", "a"),
    ),
    Step("Space clears the picture, the background stays", set(), YELLOW, ("space",)),
    Step("after Space the pen starts at the centre", {(159, 100), CENTRE}, YELLOW, ("a", "d")),
    Step(
        # xdotool turns Num Lock on for the key to type the digit.
        "a keypad digit is a colour key",
        {(159, 100), CENTRE},
        3,
        ("KP_3",),
    ),
]

# Esc is left out at the terminal: there only its timing tells it from the Alt prefix.
TERMINAL_STEPS = [
    Step("D at the terminal: the first dot", {(161, 100)}, BLACK, terminal_keys=("d",)),
    Step(
        "upper case and a colour key at the terminal",
        {(161, 100), (162, 100), (162, 99)},
        MAGENTA,
        terminal_keys=("D", "w", "5"),
    ),
    Step(
        "S in the window and at the terminal",
        {(161, 100), (162, 100), (162, 99), (162, 101)},
        MAGENTA,
        window_keys=("s",),
        terminal_keys=("s",),
    ),
    Step(
        "arrows, F1, Enter, Ctrl+C and another letter at the terminal change nothing; then A",
        {(161, 100), (162, 100), (162, 99), (162, 101), (161, 101)},
        MAGENTA,
        terminal_keys=("Up", "Left", "F1", "Enter", "C-c", "x", "a"),
    ),
    Step("Space at the terminal", set(), MAGENTA, terminal_keys=("Space",)),
]

# Window sizes, wider and taller than 4:3.
SIZES = [(1280, 900), (1100, 1024), (1280, 1024), (1056, 816)]

# Window sizes from 1 to 3 window pixels a picture pixel across, in tenths, and 720x540 (1.98):
# at every one each picture pixel's centre shows its own colour, next to pixels of another.
SWEPT_SIZES = [(352 * tenths // 10, 272 * tenths // 10) for tenths in range(10, 31)] + [(720, 540)]

# Redirected standard inputs of keys; what the program leaves unread goes to the file `rest`.
READ_TO_THE_END = [
    ("a pipe", 'printf dddd | ("$PENTRAIL"; status=$?; cat >rest; exit $status)'),
    ("a file", 'printf dddd >keys; ("$PENTRAIL"; status=$?; cat >rest; exit $status) <keys'),
]

# A burst of keys: laps of a rectangle, each back at the centre, then steps inside it, so that one
# key lost or out of its place moves the last dots off where they belong.
LAP_WIDTH, LAP_HEIGHT = 100, 80
LAP = "d" * LAP_WIDTH + "s" * LAP_HEIGHT + "a" * LAP_WIDTH + "w" * LAP_HEIGHT
BURST_KEYS = LAP * 55 + "sdsd"
BURST_DOTS = (
    line(CENTRE, (160 + LAP_WIDTH, 100))
    | line((160 + LAP_WIDTH, 100), (160 + LAP_WIDTH, 100 + LAP_HEIGHT))
    | line((160, 100 + LAP_HEIGHT), (160 + LAP_WIDTH, 100 + LAP_HEIGHT))
    | line(CENTRE, (160, 100 + LAP_HEIGHT))
    | {(161, 101), (161, 102), (162, 102)}
)
# The title of a window that takes the focus from the program's.
OTHER_WINDOW = "elsewhere"

# How many dots a held D draws before it is released: its repeats, after the server's delay.
HELD_DOTS = 10


def is_dot(shot, place):
    """Whether the screenshot of the window shows a dot at the picture's `place` (x, y)."""
    left, top, width, height = picture_rectangle(shot.width, shot.height)
    x, y = place
    column = int(left + (x + 0.5) * width / SURFACE_WIDTH)
    row = int(top + (y + 0.5) * height / SURFACE_HEIGHT)
    return shot.pixel(column, row) == WHITE


def dots_right_of_the_centre(shot):
    """How many dots run on from the centre to the right."""
    x, y = CENTRE
    count = 0
    while x + count + 1 < SURFACE_WIDTH and is_dot(shot, (x + count + 1, y)):
        count += 1
    return count


def closed_line_length(shot):
    """The length of the line of dots right of the centre once a dot below its end closes it."""
    length = dots_right_of_the_centre(shot)
    return length if length and is_dot(shot, (CENTRE[0] + length, CENTRE[1] + 1)) else None


# A loaded machine or the sanitizer build may take long over the burst.
BURST_DEADLINE = 60


class WindowTest(virtual_display.DisplayTestCase):
    def setUp(self):
        # A run a failed test ended may still have its window for a moment.
        self.display.wait_until_no_window(TITLE)

    def start_with_window(self, run):
        """Starts the program; returns its window once it shows the blank black picture."""
        run.start()
        run.program_pid()
        window = self.display.wait_for_window(TITLE)
        self.wait_for_picture(window, set(), BLACK, "the blank black picture at the start")
        return window

    def wait_for_picture(self, window, dots, background, what, size=None, timeout=harness.DEADLINE):
        """Waits until the window shows the picture, and is `size` (width, height) when given."""

        def differences_now():
            shot = self.display.screenshot(window)
            if size and (shot.width, shot.height) != size:
                return [f"the window is {shot.width}x{shot.height}"]
            return differences(shot, dots, background)

        harness.wait_for_no_differences(differences_now, what, timeout)

    def play(self, run, window, steps):
        for step in steps:
            if step.window_keys:
                self.display.press(window, *step.window_keys)
            if step.terminal_keys:
                run.terminal.press(*step.terminal_keys)
            self.wait_for_picture(window, step.dots, step.background, step.name)

    def assert_ended_normally(self, run):
        self.assertEqual(run.exit_status(), 0)
        self.display.wait_until_no_window(TITLE)
        self.assertEqual(run.modes_after(), "same")
        self.assertEqual(run.processes_left(), [])

    def test_keys_in_the_window_draw_colour_and_clear_and_q_ends(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.play(run, window, WINDOW_STEPS)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_a_dead_key_composes_nothing_with_the_key_after_it(self):
        # Composed, the accent and A would be one character, no key of the program's.
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.press(window, "dead_acute", "a", "dead_grave", "d", "d")
            self.wait_for_picture(window, {(159, 100), CENTRE, (161, 100)}, BLACK, "A, D and D")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_a_held_key_repeats_until_it_is_released(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.hold_key(window, "d")
            harness.wait_until(
                lambda: dots_right_of_the_centre(self.display.screenshot(window)) >= HELD_DOTS,
                f"{HELD_DOTS} dots of the held D",
            )
            self.display.release_key("d")
            # S, after every repeat the server sent before the release, closes the line.
            self.display.press(window, "s")
            length = harness.wait_until(
                lambda: closed_line_length(self.display.screenshot(window)), "the line closed by S"
            )
            end = (160 + length, 100)
            self.wait_for_picture(
                window, line((161, 100), end) | {(end[0], 101)}, BLACK, "the held D's line and S"
            )
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_alt_let_go_in_another_window_holds_nothing_back_in_the_window(self):
        # Held on, Alt would make D a key that draws nothing.
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            other = self.display.start_client(["xterm", "-T", OTHER_WINDOW, "-e", "sleep", "600"])
            try:
                elsewhere = self.display.wait_for_window(OTHER_WINDOW)
                self.display.hold_key(window, "alt")
                self.display.focus(elsewhere)
                self.display.release_key("alt")
                self.display.press(window, "d")
                self.wait_for_picture(window, {(161, 100)}, BLACK, "the dot of D")
            finally:
                virtual_display.end(other)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_keys_at_the_terminal_act_as_in_the_window_and_q_ends(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.play(run, window, TERMINAL_STEPS)
            run.terminal.press("Q")
            self.assert_ended_normally(run)

    def test_resized_window_shows_the_picture_4_by_3_centred_in_the_border(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            run.terminal.type_text(FRAME_KEYS)
            self.wait_for_picture(window, FRAME, 1, "the frame along the edges")
            # A screenshot holds only what is on the screen.
            self.display.move(window, 0, 0)
            for size in SIZES:
                self.display.resize(window, *size)
                self.wait_for_picture(window, FRAME, 1, f"the frame in {size}", size)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_every_size_from_one_to_three_window_pixels_a_pixel_shows_each_pixel_sharp(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            run.terminal.type_text(FRAME_KEYS)
            self.wait_for_picture(window, FRAME, 1, "the frame along the edges")
            self.display.move(window, 0, 0)
            for size in SWEPT_SIZES:
                self.display.resize(window, *size)
                self.wait_for_picture(window, FRAME, 1, f"the frame in {size}", size)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def wait_for_title(self, window, prefix):
        """Waits until the window's title starts with `prefix`; the rest of it."""

        def rest_of_title():
            title = self.display.title(window)
            return title[len(prefix) :] if title.startswith(prefix) else None

        return harness.wait_until(rest_of_title, f"the title to start with {prefix!r}")

    def assert_saved_picture(self, path, dots, background):
        with open(path, "rb") as file:
            image = png.Png(file.read())
        self.assertEqual((image.width, image.height), (SURFACE_WIDTH, SURFACE_HEIGHT))
        self.assertEqual((image.colour_type, image.bit_depth), (png.PALETTE_TYPE, 2))
        self.assertEqual(len(image.palette), 4)
        self.assertEqual(image.phys, (6, 5, 0), "each pixel 1.2 times as tall as wide")
        self.assertEqual(
            saved_differences(image, dots, background), [], "the saved picture differs from the shown"
        )

    def test_print_screen_saves_the_picture_as_shown_and_never_over_a_file(self):
        command = 'mkdir Pictures && HOME="$PWD" XDG_CONFIG_HOME="$PWD/config" "$PENTRAIL"'
        with harness.TerminalRun(command, display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.press(window, "d", "d", "4")
            drawn = {(161, 100), (162, 100)}
            self.wait_for_picture(window, drawn, RED, "the picture to save")
            self.display.press(window, "Print")
            path = self.wait_for_title(window, f"{TITLE} - saved ")
            self.assertEqual(os.path.dirname(path), run.path("Pictures"))
            name = os.path.basename(path)
            self.assertRegex(name, r"\Apentrail-\d{8}-\d{6}\.png\Z")
            self.assert_saved_picture(run.path(f"Pictures/{name}"), drawn, RED)
            self.display.wait_for_window(TITLE)

            # Files of every name the next seconds could give are there already.
            now = time.time()
            taken = {time.strftime("pentrail-%Y%m%d-%H%M%S.png", time.localtime(now + second))
                     for second in range(-1, 30)}
            for taken_name in taken:
                open(run.path(f"Pictures/{taken_name}"), "x").close()
            self.display.press(window, "s", "Print")
            name = os.path.basename(self.wait_for_title(window, f"{TITLE} - saved "))
            self.assertIn(name.replace("-2.png", ".png"), taken)
            self.assert_saved_picture(run.path(f"Pictures/{name}"), drawn | {(162, 101)}, RED)
            self.assertTrue(all(os.path.getsize(run.path(f"Pictures/{n}")) == 0 for n in taken))
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_a_pictures_folder_whose_name_is_not_utf8_shows_in_both_title_properties(self):
        command = (
            "mkdir config \"$(printf 'Bild\\351r')\" && "
            "printf 'XDG_PICTURES_DIR=\"$HOME/Bild\\351r\"\\n' >config/user-dirs.dirs && "
            'HOME="$PWD" XDG_CONFIG_HOME="$PWD/config" "$PENTRAIL"'
        )
        with harness.TerminalRun(command, display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.press(window, "Print")
            # U+FFFD for the byte, and "?" for it in Latin-1, which has no such character.
            folder = run.path("Bild")
            expected = {
                "_NET_WM_NAME": f"{TITLE} - saved {folder}\ufffdr/pentrail-",
                "WM_NAME": f"{TITLE} - saved {folder}?r/pentrail-",
            }

            def titles_say_where():
                titles = self.display.title_properties(window)
                return all(titles.get(name, "").startswith(start) for name, start in expected.items())

            harness.wait_until(titles_say_where, f"the titles to start as {expected}")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_a_save_that_fails_says_why_leaves_no_file_and_the_program_draws_on(self):
        # Nobody, root included, makes files in /sys.
        command = (
            'mkdir config && echo \'XDG_PICTURES_DIR="/sys"\' >config/user-dirs.dirs && '
            'HOME="$PWD" XDG_CONFIG_HOME="$PWD/config" "$PENTRAIL"'
        )
        with harness.TerminalRun(command, display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.press(window, "Print")
            reason = self.wait_for_title(window, f"{TITLE} - not saved: ")
            self.assertEqual(reason, "Permission denied")
            self.assertEqual([n for n in os.listdir("/sys") if "pentrail" in n], [])
            self.display.press(window, "d")
            self.wait_for_picture(window, {(161, 100)}, BLACK, "the program draws on")
            self.display.wait_for_window(TITLE)
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def test_closing_the_window_ends_the_program_normally(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.play(run, window, WINDOW_STEPS[:1])
            self.display.close_window(window)
            self.assert_ended_normally(run)

    def test_a_signal_while_the_window_is_open_ends_the_program_normally(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(number.name), harness.TerminalRun(display=self.display.name) as run:
                window = self.start_with_window(run)
                self.play(run, window, WINDOW_STEPS[:1])
                os.kill(run.program_pid(), number)
                self.assert_ended_normally(run)

    def test_the_x_server_going_away_ends_the_program_with_the_terminal_put_back(self):
        with virtual_display.VirtualDisplay() as display, harness.TerminalRun(
            display=display.name
        ) as run:
            run.start()
            run.program_pid()
            display.wait_for_window(TITLE)
            display.close()
            self.assertEqual(run.exit_status(), 0)
            self.assertEqual(run.modes_after(), "same")
            self.assertEqual(run.processes_left(), [])

    def test_redirected_keys_are_read_to_their_end_which_ends_the_program(self):
        for name, command in READ_TO_THE_END:
            with self.subTest(name), harness.TerminalRun(command, display=self.display.name) as run:
                run.start()
                self.assert_ended_normally(run)
                with open(run.path("rest"), "rb") as rest:
                    self.assertEqual(rest.read(), b"", "keys were left unread")
                rows = run.terminal.screen()
                self.assertFalse(any(harness.REPORT_ROW.match(row) for row in rows), rows)

    def test_keys_written_to_a_fifo_show_in_the_window_and_closing_it_ends_the_program(self):
        with harness.TerminalRun('"$PENTRAIL" <keys', display=self.display.name) as run:
            writer = run.start_writing_to("keys")
            try:
                run.program_pid()
                window = self.display.wait_for_window(TITLE)
                os.write(writer, b"dD4")
                self.wait_for_picture(window, {(161, 100), (162, 100)}, RED, "the written keys")
            finally:
                os.close(writer)
            self.assert_ended_normally(run)

    def test_closed_standard_descriptors_count_as_the_null_device(self):
        for name, command in [
            ("standard input closed", '"$PENTRAIL" <&-'),
            ("all three closed", '"$PENTRAIL" <&- >&- 2>&-'),
        ]:
            with self.subTest(name), harness.TerminalRun(command, display=self.display.name) as run:
                run.start()
                self.assert_ended_normally(run)

    def test_keys_typed_while_the_program_is_stopped_are_all_taken(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.move_pointer(*FAR_CORNER)
            keys = ["d"] * 100 + ["s"] * 90 + ["a"] * 110
            dots = line((161, 100), (260, 100)) | line((260, 101), (260, 190))
            dots |= line((259, 190), (150, 190))
            pid = run.program_pid()
            os.kill(pid, signal.SIGSTOP)
            try:
                for start in range(0, len(keys), 30):
                    self.display.press(window, *keys[start : start + 30])
            finally:
                os.kill(pid, signal.SIGCONT)
            self.wait_for_picture(window, dots, BLACK, "a dot for each of the 300 keys")
            self.display.press(window, "q")
            self.assert_ended_normally(run)

    def type_burst_while_stopped(self, run, window, keys):
        """Types `keys` into the window while the program is stopped, so that all of them wait."""
        pid = run.program_pid()
        os.kill(pid, signal.SIGSTOP)
        try:
            self.display.type_burst(window, keys)
        finally:
            os.kill(pid, signal.SIGCONT)

    def test_a_burst_of_keys_typed_while_stopped_all_draw_and_a_signal_still_ends_it(self):
        with harness.TerminalRun(display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.move_pointer(*FAR_CORNER)
            self.type_burst_while_stopped(run, window, BURST_KEYS)
            self.wait_for_picture(
                window, BURST_DOTS, BLACK, f"the {len(BURST_KEYS)} keys' dots", timeout=BURST_DEADLINE
            )
            self.type_burst_while_stopped(run, window, BURST_KEYS)
            os.kill(run.program_pid(), signal.SIGTERM)
            self.assert_ended_normally(run)

    def start_as_a_desktop_starts_it(self, home):
        """Starts the desktop entry's command as a desktop's menu starts it: standard input the
        null device, standard output and error no terminal, a session of its own; `home` is its
        HOME. Returns the process."""
        with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
            exec_line = next(line for line in entry.read().splitlines() if line.startswith("Exec="))
        program, *arguments = exec_line.removeprefix("Exec=").split()
        self.assertEqual(program, "pentrail")
        environment = {**harness.program_environment(), "DISPLAY": self.display.name}
        environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        return subprocess.Popen(
            [harness.BINARY, *arguments],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=environment,
            cwd=home,
            start_new_session=True,
        )

    def test_the_desktop_entry_opens_the_window_whose_keys_draw_and_save_and_closing_ends(self):
        with tempfile.TemporaryDirectory(prefix="pentrail-e2e-") as home:
            os.mkdir(os.path.join(home, "Pictures"))
            process = self.start_as_a_desktop_starts_it(home)
            try:
                window = self.display.wait_for_window(TITLE)
                self.display.move_pointer(*FAR_CORNER)
                self.wait_for_picture(window, set(), BLACK, "the blank black picture")
                self.display.press(window, "d", "d", "4")
                drawn = {(161, 100), (162, 100)}
                self.wait_for_picture(window, drawn, RED, "the keys typed into the window")
                self.display.press(window, "Print")
                self.wait_for_title(window, f"{TITLE} - saved ")
                saved = os.listdir(os.path.join(home, "Pictures"))
                self.assertEqual(len(saved), 1, saved)
                self.assert_saved_picture(os.path.join(home, "Pictures", saved[0]), drawn, RED)
                self.display.close_window(window)
                output, errors = process.communicate(timeout=harness.DEADLINE)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.communicate()
            self.assertEqual((process.returncode, output, errors), (0, b"", b""))
            self.assertEqual(harness.session_processes(process.pid), [])
            self.display.wait_until_no_window(TITLE)

    def test_keys_from_the_keyboard_leave_standard_input_unread(self):
        command = 'printf dddd >keys; ("$PENTRAIL" --keys=keyboard; status=$?; cat >rest; exit $status) <keys'
        with harness.TerminalRun(command, display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.move_pointer(*FAR_CORNER)
            run.terminal.press("s")
            self.display.press(window, "a")
            self.wait_for_picture(window, {(160, 101), (159, 101)}, BLACK, "the keyboard's keys")
            self.display.press(window, "q")
            self.assert_ended_normally(run)
            with open(run.path("rest"), "rb") as rest:
                self.assertEqual(rest.read(), b"dddd")

    def test_a_stopped_x_server_keeps_neither_a_signal_nor_q_from_ending_the_program(self):
        for name, end in [
            ("SIGTERM", lambda run: os.kill(run.program_pid(), signal.SIGTERM)),
            ("Q at the terminal", lambda run: run.terminal.press("q")),
        ]:
            with self.subTest(name), virtual_display.VirtualDisplay() as display:
                with harness.TerminalRun(display=display.name) as run:
                    run.start()
                    pid = run.program_pid()
                    window = display.wait_for_window(TITLE)
                    display.move_pointer(*FAR_CORNER)
                    harness.wait_for_no_differences(
                        lambda: differences(display.screenshot(window), set(), BLACK),
                        "the blank black picture",
                    )
                    # Frozen while the program idles: SDL waits for the server inside a present.
                    harness.wait_until(
                        lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.5),
                        "the program to idle",
                    )
                    with display.frozen():
                        end(run)
                        self.assertEqual(run.exit_status(), 0)
                        self.assertEqual(run.modes_after(), "same")
                        self.assertEqual(run.processes_left(), [])

    def test_an_x_server_stopped_while_frames_are_presented_keeps_no_signal_from_ending_it(self):
        # Colour keys that never end keep the picture changing, so that the program is inside a
        # present, waiting for the server's answer, when the server stops.
        with virtual_display.VirtualDisplay() as display, harness.TerminalRun(
            'yes 12 | "$PENTRAIL"', display=display.name
        ) as run:
            run.start()
            pid = run.program_pid()
            display.wait_for_window(TITLE)
            with display.frozen():
                harness.wait_until(
                    lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.5),
                    "the program to wait for the stopped server",
                )
                os.kill(pid, signal.SIGTERM)
                self.assertEqual(run.exit_status(), 0)
                self.assertEqual(run.modes_after(), "same")
                self.assertEqual(run.processes_left(), [])

    def test_an_end_that_a_stopped_x_server_cuts_short_leaves_a_pipe_after_the_last_key_taken(self):
        # The keys come once the server has stopped: the program takes some, and then waits inside
        # the present that shows them, with the rest of the pipe copied but unused.
        command = '("$PENTRAIL"; status=$?; cat >rest; exit $status) <keys'
        keys = b"12\n" * 10000
        with virtual_display.VirtualDisplay() as display, harness.TerminalRun(
            command, display=display.name
        ) as run:
            writer = run.start_writing_to("keys")
            try:
                pid = run.program_pid()
                display.wait_for_window(TITLE)
                harness.wait_until(
                    lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.5),
                    "the program to idle",
                )
                with display.frozen():
                    os.write(writer, keys)
                    harness.wait_until(
                        lambda: harness.holds_for(lambda: harness.is_asleep_waiting(pid), 0.5),
                        "the program to wait for the stopped server",
                    )
                    os.kill(pid, signal.SIGTERM)
                    harness.wait_until(lambda: harness.is_gone(pid), "the program to end")
                after = b"the rest, written after the end\n" * 1000
                os.write(writer, after)
            finally:
                os.close(writer)
            self.assertEqual(run.exit_status(), 0)
            self.assertEqual(run.modes_after(), "same")
            with open(run.path("rest"), "rb") as file:
                rest = file.read()
            self.assertTrue(rest.endswith(after))
            # Some of the keys, but none that the program took.
            taken = len(keys) + len(after) - len(rest)
            self.assertGreater(taken, 0, "the rest holds keys that the program took")
            self.assertEqual(keys[taken:] + after, rest)

    def test_standard_error_with_the_window_open_is_the_one_the_program_was_given(self):
        with harness.TerminalRun('"$PENTRAIL" 2>errors', display=self.display.name) as run:
            self.start_with_window(run)
            errors = os.readlink(f"/proc/{run.program_pid()}/fd/2")
            self.assertEqual(errors, run.path("errors"))
            run.terminal.press("q")
            self.assert_ended_normally(run)

    def test_without_a_pictures_folder_the_title_says_the_picture_went_into_the_current_one(self):
        command = 'HOME="$PWD/nobody" XDG_CONFIG_HOME="$PWD/config" "$PENTRAIL"'
        with harness.TerminalRun(command, display=self.display.name) as run:
            window = self.start_with_window(run)
            self.display.press(window, "Print")
            where = self.wait_for_title(window, f"{TITLE} - saved ")
            saved = [name for name in os.listdir(run.path(".")) if name.endswith(".png")]
            self.assertEqual(len(saved), 1, saved)
            self.assertEqual(where, f"{run.path(saved[0])} (no pictures folder)")
            self.assert_saved_picture(run.path(saved[0]), set(), BLACK)
            self.display.wait_for_window(TITLE)
            self.display.press(window, "q")
            self.assert_ended_normally(run)


if __name__ == "__main__":
    unittest.main()
