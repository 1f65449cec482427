"""The picture in real terminals that take images: Konsole on an X server of the tests' own, with
kitty graphics, which it takes without edits of an image, and with sixel; foot on weston, with
sixel; and xfce4-terminal, whose font draws the braille cells' dots apart. Each picture is
compared at the centre of every one of its pixels, and of the border a pixel wide around it,
with the picture that the keys typed draw: after movement keys one at a time, a fast run of
them, and colour keys; Q then gives the terminal back with its modes as they were and no image
left on it."""

import subprocess
import unittest

import harness
import virtual_display
import wayland
from pictures import PALETTE, SURFACE_HEIGHT, SURFACE_WIDTH, WHITE
from terminal_display import draw, first_few

# Keys typed first, and the one dot they draw, which locates the picture.
FIRST_KEYS, FIRST_DOT = "1d", (161, 100)
# More than the patches that lie over a kitty graphics image before it is sent whole again, each
# key shown before the next: every patch, and the whole image after them.
PATCHED_KEYS = "d" * 40 + "s" * 30
# Keys typed after those in turn, the picture of each step that of all keys so far.
STEPS = [
    ("upper case alike", "DDSSWA"),
    ("a colour key", "y"),
    ("movement keys after it", "wwwa"),
    ("a fast run of movement keys", "a" * 30 + "w" * 25),
    ("another colour key", "4"),
    ("Space clears the picture", " "),
    ("after Space the pen starts at the centre", "sd"),
]
X_KEY_NAMES = {" ": "space"}
# Kitty graphics images show their colours exactly; a sixel colour register holds percentages.
TOLERANCE = {"kitty": 0, "sixel": 2}


def is_within(shown, expected, tolerance):
    """Whether the colour `shown` is `expected` within `tolerance` in each channel."""
    return all(
        abs((shown >> shift & 0xFF) - (expected >> shift & 0xFF)) <= tolerance
        for shift in (0, 8, 16)
    )


def channels_where(shot, value, combine):
    """A byte a pixel: `value` where each of its channels is `value`, with `combine` the bitwise
    operation that keeps `value` only where every channel has it (| for 0, & for 255); counted and
    searched fast, as the screenshots are large."""
    pixels = shot.pixels()
    red, green, blue = (int.from_bytes(pixels[i::3], "big") for i in range(3))
    return combine(combine(red, green), blue).to_bytes(len(pixels) // 3, "big")


def shows_blank_picture(shot):
    """Whether the window shows at least as many black pixels as the picture has."""
    black = channels_where(shot, 0, lambda a, b: a | b).count(0)
    return black >= SURFACE_WIDTH * SURFACE_HEIGHT


def shows_background(shot, rgb, tolerance):
    """Whether the window shows at least as many pixels of the colour `rgb` as the picture has,
    counted on every seventh pixel, as the screenshots are large."""
    pixels = shot.pixels()
    step = 7
    found = sum(
        1
        for at in range(0, len(pixels) - 2, 3 * step)
        if is_within(int.from_bytes(pixels[at : at + 3], "big"), rgb, tolerance)
    )
    return found * step >= SURFACE_WIDTH * SURFACE_HEIGHT


def type_colour_key_until_shown(display, window, colour_key, tolerance):
    """Types `colour_key` until its colour shows, as often as that takes: the terminal's window
    takes the keyboard focus some time after it shows, which on a loaded machine (a compositor,
    the terminal and its first picture all starting) can take longer than the usual wait."""
    background = PALETTE[draw(colour_key)[1]]
    harness.wait_until(
        lambda: display.press(window, colour_key)
        or shows_background(display.screenshot(window), background, tolerance),
        "the terminal to take the colour key",
        timeout=6 * harness.DEADLINE,
    )


def picture_place(shot, pointer_area):
    """Where the picture is, from the white rectangle of its dot `FIRST_DOT`: (left, top, width,
    height) of its pixels in the window. None until there is exactly one white rectangle outside
    `pointer_area` (left, top, right, bottom), where a pointer may show white too."""
    left, top, right, bottom = pointer_area
    whites = channels_where(shot, 0xFF, lambda a, b: a & b)
    white = []
    at = whites.find(0xFF)
    while at >= 0:
        x, y = at % shot.width, at // shot.width
        if not (left <= x < right and top <= y < bottom):
            white.append((x, y))
        at = whites.find(0xFF, at + 1)
    if not white:
        return None
    left, top = min(x for x, _ in white), min(y for _, y in white)
    width = max(x for x, _ in white) - left + 1
    height = max(y for _, y in white) - top + 1
    if len(white) != width * height:
        return None
    return left - FIRST_DOT[0] * width, top - FIRST_DOT[1] * height, width, height


def differences(shot, place, keys, tolerance):
    """How the picture at `place` differs from the one `keys` draw, at the centre of each of its
    pixels and of a border a pixel wide around it."""
    left, top, width, height = place
    dots, background = draw(keys)

    def difference(x, y):
        expected = WHITE if (x, y) in dots else PALETTE[background]
        shown = shot.pixel(left + x * width + width // 2, top + y * height + height // 2)
        if is_within(shown, expected, tolerance):
            return None
        return f"pixel {(x, y)} is {shown:06X}, not {expected:06X}"

    return first_few(
        found
        for y in range(-1, SURFACE_HEIGHT + 1)
        for x in range(-1, SURFACE_WIDTH + 1)
        if (found := difference(x, y))
    )


def picture_colours_left(shot, place, colours):
    """The pixel centres of the picture's place that still show one of `colours`."""
    left, top, width, height = place
    return first_few(
        (x, y)
        for y in range(SURFACE_HEIGHT)
        for x in range(SURFACE_WIDTH)
        if shot.pixel(left + x * width + width // 2, top + y * height + height // 2) in colours
    )


class FootRun(harness.ShellRun):
    """The program run by the shell in foot on `weston`, whose output is the window `output` of
    the X server `display`. The program itself sees no display."""

    def __init__(self, display, weston, output, command='"$PENTRAIL"', columns=99, rows=33):
        self._display, self._weston, self.window = display, weston, output
        super().__init__(command, False, None, columns, rows)

    def _open_terminal(self, argv, columns, rows, resources):
        foot = subprocess.Popen(
            ["foot", f"--window-size-chars={columns}x{rows}", *argv],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env={
                **harness.program_environment(),
                **self._display.fonts_environment(),
                **self._weston.environment(),
            },
            start_new_session=True,
        )
        resources.callback(virtual_display.end, foot)


class RealTerminalTest:
    """What each real terminal shows, the terminal opened by `run`, on `self.display`, with the
    pointer at `pointer`, away from the picture."""

    # The screen's bottom right corner, away from a window at the top left; what of the window
    # the pointer may cover there, none.
    pointer = (1279, 1023)
    pointer_area = (0, 0, 0, 0)

    def type(self, run, keys):
        self.display.press(run.window, *(X_KEY_NAMES.get(key, key) for key in keys))

    def wait_for_picture(self, run, place, keys, tolerance, what):
        harness.wait_for_no_differences(
            lambda: differences(self.display.screenshot(run.window), place, keys, tolerance), what
        )

    def check_keys(self, run, tolerance):
        with run:
            self.display.move_pointer(*self.pointer)
            run.start()
            run.program_pid()
            # Keys typed before the picture shows could meet the program's questions to the
            # terminal.
            harness.wait_until(
                lambda: shows_blank_picture(self.display.screenshot(run.window)),
                "the blank black picture at the start",
            )
            type_colour_key_until_shown(self.display, run.window, FIRST_KEYS[0], tolerance)
            self.type(run, FIRST_KEYS[1:])
            place = harness.wait_until(
                lambda: picture_place(self.display.screenshot(run.window), self.pointer_area),
                "the first dot",
            )
            typed = FIRST_KEYS
            self.wait_for_picture(run, place, typed, tolerance, "the first dot")
            for key in PATCHED_KEYS:
                self.type(run, key)
                typed += key
                self.wait_for_picture(run, place, typed, tolerance, f"key {len(typed)}, {key}")
            for name, keys in STEPS:
                self.type(run, keys)
                typed += keys
                self.wait_for_picture(run, place, typed, tolerance, name)
            self.type(run, "q")
            self.assertEqual(run.exit_status(), 0)
            self.assertEqual(run.modes_after(), "same")
            _, background = draw(typed)
            harness.wait_until(
                lambda: not picture_colours_left(
                    self.display.screenshot(run.window), place, {WHITE, PALETTE[background]}
                ),
                "the picture gone after Q",
            )



class KonsoleTest(RealTerminalTest, virtual_display.DisplayTestCase):
    def konsole(self, display_kind):
        return virtual_display.KonsoleRun(self.display, f'"$PENTRAIL" --display={display_kind}')

    def test_kitty_graphics_show_every_key_and_q_gives_the_terminal_back(self):
        self.check_keys(self.konsole("auto"), TOLERANCE["kitty"])

    def test_sixel_shows_every_key_and_q_gives_the_terminal_back(self):
        self.check_keys(self.konsole("sixel"), TOLERANCE["sixel"])


class FootTest(RealTerminalTest, unittest.TestCase):
    # Weston draws its own pointer where the X pointer last was in its output: there at the top
    # left corner, away from the window it centres, and no larger than 32 pixels square.
    pointer = (1, 1)
    pointer_area = (0, 0, 33, 33)

    @classmethod
    def setUpClass(cls):
        cls.display = virtual_display.VirtualDisplay()
        # No panel, whose clock changes, and a background none of the program's colours.
        cls.weston = wayland.Weston(
            ["--backend=x11-backend.so", "--use-pixman", "--width=1200", "--height=900"],
            {"DISPLAY": cls.display.name},
            "[shell]\npanel-position=none\nbackground-color=0xff203040\n",
        )
        cls.output = wayland.focused_output(cls.display)

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        cls.display.close()

    def test_sixel_shows_every_key_and_q_gives_the_terminal_back(self):
        run = FootRun(self.display, self.weston, self.output)
        self.check_keys(run, TOLERANCE["sixel"])


# A rectangle seven pixels wide and tall on blue, in braille at a dot a pixel: its left edge in
# the left column of dots of its cells, its right edge in the right column.
RECTANGLE_KEYS = "1" + "d" * 7 + "s" * 7 + "a" * 7 + "w" * 7
# A pixel of a braille dot drawn light: the font's dots are smoothed into the blue around them, so
# at least half way to white.
LIGHT = 0x80


def is_light(rgb):
    return all((rgb >> shift & 0xFF) >= LIGHT for shift in (0, 8, 16))


def light_runs(shot):
    """How many light pixels the window shows, and the longest row of them side by side."""
    count = longest = 0
    for y in range(shot.height):
        run = 0
        for x in range(shot.width):
            run = run + 1 if is_light(shot.pixel(x, y)) else 0
            count += run > 0
            longest = max(longest, run)
    return count, longest


class XfceTerminalTest(virtual_display.DisplayTestCase):
    def test_braille_draws_the_lines_as_dots_on_every_side_and_q_gives_the_terminal_back(self):
        """A cell drawn inverted, white as the ground and the picture's colour as its dots, shows
        as a light block a whole cell wide; white drawn as the dots shows none that wide."""
        with virtual_display.XfceTerminalRun(
            self.display, f"braille test {self.id()}", '"$PENTRAIL" --display=braille'
        ) as run:
            self.display.move_pointer(1279, 1023)
            run.start()
            run.program_pid()
            harness.wait_until(
                lambda: shows_blank_picture(self.display.screenshot(run.window)),
                "the blank black picture at the start",
            )
            type_colour_key_until_shown(self.display, run.window, RECTANGLE_KEYS[0], 0)
            self.display.press(run.window, *RECTANGLE_KEYS[1:])
            # Each of the rectangle's 28 dots shows at least a light pixel.
            count, longest = harness.wait_until(
                lambda: (found := light_runs(self.display.screenshot(run.window)))[0] >= 28
                and found,
                "the rectangle's dots",
            )
            cell_width = self.display.screenshot(run.window).width // run.columns
            self.assertLess(longest, cell_width, f"a light block {longest} pixels wide")
            self.display.press(run.window, "q")
            self.assertEqual(run.exit_status(), 0)
            self.assertEqual(run.modes_after(), "same")


if __name__ == "__main__":
    unittest.main()
