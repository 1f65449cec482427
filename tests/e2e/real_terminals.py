"""The picture in real terminals that take images, each on an X server of the tests' own: Konsole
with kitty graphics, which it takes without edits of an image, and with sixel. Each picture is
compared at the centre of every one of its pixels, and of the border a pixel wide around it,
with the picture that the keys typed draw: after movement keys one at a time, a fast run of
them, and colour keys; Q then gives the terminal back with its modes as they were and no image
left on it."""

import unittest

import harness
import virtual_display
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
# Where the pointer stays, away from Konsole's window at the top left of the screen.
POINTER_CORNER = (1279, 1023)


def is_within(shown, expected, tolerance):
    """Whether the colour `shown` is `expected` within `tolerance` in each channel."""
    return all(
        abs((shown >> shift & 0xFF) - (expected >> shift & 0xFF)) <= tolerance
        for shift in (0, 8, 16)
    )


def shows_blank_picture(shot):
    """Whether the window shows at least as many black pixels as the picture has."""
    black = PALETTE[0].to_bytes(3, "big")
    pixels = shot.pixels()
    count = sum(pixels[i : i + 3] == black for i in range(0, len(pixels), 3))
    return count >= SURFACE_WIDTH * SURFACE_HEIGHT


def picture_place(shot):
    """Where the picture is, from the white rectangle of its dot `FIRST_DOT`: (left, top, width,
    height) of its pixels in the window. None until there is exactly one white rectangle."""
    white = [
        (x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == WHITE
    ]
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


class KonsoleTest(virtual_display.DisplayTestCase):
    def type(self, run, keys):
        self.display.press(run.window, *(X_KEY_NAMES.get(key, key) for key in keys))

    def wait_for_picture(self, run, place, keys, tolerance, what):
        harness.wait_for_no_differences(
            lambda: differences(self.display.screenshot(run.window), place, keys, tolerance), what
        )

    def check_keys_in_konsole(self, display_kind, tolerance):
        with virtual_display.KonsoleRun(
            self.display, f'"$PENTRAIL" --display={display_kind}'
        ) as run:
            self.display.move_pointer(*POINTER_CORNER)
            run.start()
            run.program_pid()
            # Keys typed before the picture shows could meet the program's questions to the
            # terminal.
            harness.wait_until(
                lambda: shows_blank_picture(self.display.screenshot(run.window)),
                "the blank black picture at the start",
            )
            self.type(run, FIRST_KEYS)
            place = harness.wait_until(
                lambda: picture_place(self.display.screenshot(run.window)), "the first dot"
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

    def test_kitty_graphics_show_every_key_and_q_gives_the_terminal_back(self):
        self.check_keys_in_konsole("auto", TOLERANCE["kitty"])

    def test_sixel_shows_every_key_and_q_gives_the_terminal_back(self):
        self.check_keys_in_konsole("sixel", TOLERANCE["sixel"])


if __name__ == "__main__":
    unittest.main()
