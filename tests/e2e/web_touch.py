"""The page on a phone, by touch alone: headless Chromium with a phone's viewport and touch
events, upright and turned on its side; the on-screen keys tapped and held with one finger and
with several, and the picture read back from the canvas."""

import tempfile
import time
import unittest

from pictures import (
    BLACK,
    CENTRE,
    PALETTE,
    RED,
    SURFACE_HEIGHT,
    SURFACE_WIDTH,
    WHITE,
    differences,
    line,
    picture_rectangle,
)
from web_page import PageTestCase

PORTRAIT = {"width": 390, "height": 844, "screenOrientation": {"type": "portraitPrimary", "angle": 0}}
LANDSCAPE = {
    "width": 844,
    "height": 390,
    "screenOrientation": {"type": "landscapePrimary", "angle": 90},
}
KEY_NAMES = ["W", "A", "S", "D", "Space", "Q", *"0123456789YUIOP"]
# Phones' viewports, upright, from the smallest on: each is tried upright and on its side.
PHONE_SIZES = [(320, 480), (320, 568), (360, 640), (375, 667), (390, 844), (412, 915), (768, 1024)]
REPEAT_DELAY_S = 0.5
REPEAT_RATE = 10.9


class TouchTest(PageTestCase):
    def turn(self, orientation):
        self.browser.page(
            "Emulation.setDeviceMetricsOverride", deviceScaleFactor=3, mobile=True, **orientation
        )
        self.next_frames()

    def open_phone_page(self, orientation=PORTRAIT):
        self.browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.turn(orientation)
        self.open_page()
        self.browser.wait_for("document.documentElement.classList.contains('touch') && "
                              "document.querySelectorAll('#keys button').length > 0",
                              "the on-screen keys")

    def boxes(self):
        """Every on-screen key's box, by its name, and the canvas's, in CSS pixels."""
        return self.browser.evaluate(
            """(() => {
                const box = (element) => {
                    const r = element.getBoundingClientRect();
                    return [r.left, r.top, r.right, r.bottom];
                };
                const keys = {};
                for (const key of document.querySelectorAll("#keys button")) {
                    keys[key.getAttribute("aria-label").split(",")[0]] = box(key);
                }
                keys.Save = box(document.getElementById("save"));
                return [keys, box(document.getElementById("screen")),
                        [innerWidth, innerHeight]];
            })()"""
        )

    def centre(self, name):
        keys, _, _ = self.boxes()
        left, top, right, bottom = keys[name]
        return (left + right) / 2, (top + bottom) / 2

    def touch(self, kind, names):
        points = [
            {"x": x, "y": y, "id": number}
            for number, (x, y) in enumerate(self.centre(name) for name in names)
        ]
        self.browser.page("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, *names):
        for name in names:
            self.touch("touchStart", [name])
            self.touch("touchEnd", [])

    def hold(self, names, seconds):
        """Holds the keys down together for about `seconds`; how long they were held."""
        started = time.monotonic()
        self.touch("touchStart", names)
        time.sleep(seconds)
        self.touch("touchEnd", [])
        return time.monotonic() - started

    def assert_layout(self, what):
        keys, screen, (width, height) = self.boxes()
        self.assertEqual(sorted(keys), sorted(KEY_NAMES + ["Save"]), what)
        boxes = list(keys.items())
        for name, (left, top, right, bottom) in boxes:
            self.assertGreaterEqual(min(right - left, bottom - top), 44, f"{what}: {name} is small")
            self.assertTrue(
                0 <= left and 0 <= top and right <= width and bottom <= height,
                f"{what}: {name} is off the screen",
            )
            for other, box in [("the picture", self.picture_box(screen))] + boxes:
                if other != name:
                    self.assertFalse(overlap(keys[name], box), f"{what}: {name} is over {other}")
        shot = self.shot()
        self.assertEqual(differences(shot, set(), BLACK), [], f"{what}: the picture")

    def picture_box(self, screen):
        """The picture's box inside the canvas's box `screen`, in CSS pixels."""
        left, top, width, height = screen
        scale = self.browser.evaluate("devicePixelRatio")
        x, y, w, h = picture_rectangle(round((width - left) * scale), round((height - top) * scale))
        return [left + x / scale, top + y / scale, left + (x + w) / scale, top + (y + h) / scale]

    def white_dots(self):
        """The picture's white pixels, read at their centres."""
        shot = self.shot()
        left, top, width, height = picture_rectangle(shot.width, shot.height)
        return {
            (x, y)
            for y in range(SURFACE_HEIGHT)
            for x in range(SURFACE_WIDTH)
            if shot.pixel(int(left + (x + 0.5) * width / SURFACE_WIDTH),
                          int(top + (y + 0.5) * height / SURFACE_HEIGHT)) == WHITE
        }

    def test_keys_lie_beside_the_picture_upright_and_on_its_side(self):
        self.open_phone_page()
        self.assert_layout("upright")
        self.turn(LANDSCAPE)
        self.assert_layout("on its side")

    def test_at_every_phone_size_each_key_and_save_is_there_to_tap(self):
        downloads = tempfile.TemporaryDirectory(prefix="pentrail-downloads-")
        self.addCleanup(downloads.cleanup)
        self.browser.call("Browser.setDownloadBehavior", behavior="allowAndName",
                          downloadPath=downloads.name, eventsEnabled=True)
        self.open_phone_page()
        for width, height in PHONE_SIZES:
            for name, size, angle in [("upright", (width, height), 0),
                                      ("on its side", (height, width), 90)]:
                with self.subTest(f"{size[0]}x{size[1]} {name}"):
                    self.browser.page(
                        "Emulation.setDeviceMetricsOverride", width=size[0], height=size[1],
                        deviceScaleFactor=3, mobile=True,
                        screenOrientation={"type": "portraitPrimary" if angle == 0
                                           else "landscapePrimary", "angle": angle})
                    self.open_page()
                    self.assert_layout(f"{size[0]}x{size[1]}")
                    self.assert_each_key_taps()

    def assert_each_key_taps(self):
        """Taps every key where it shows, and sees what each does."""
        keys, _, _ = self.boxes()
        for name, (left, top, right, bottom) in keys.items():
            found = self.browser.evaluate(
                f"""(() => {{
                    const key = document.elementFromPoint({(left + right) / 2},
                                                          {(top + bottom) / 2})?.closest("button");
                    return key ? (key.getAttribute("aria-label") || key.textContent) : "";
                }})()""")
            self.assertEqual(found.split(",")[0].replace("Save picture", "Save"), name,
                             f"the key at {name}'s centre")
        self.tap("D", "S", "A", "W")
        self.assert_picture({(161, 100), (161, 101), (160, 101), CENTRE}, BLACK, "the pen pad")
        for colour, name in enumerate("0123456789YUIOP"):
            self.tap(name)
            self.next_frames()
            self.assertEqual(self.corner_pixel(), PALETTE[colour], f"{name} colours")
        self.tap("Save")
        begun = self.browser.wait_for_event("Browser.downloadWillBegin")
        self.assertRegex(begun["params"]["suggestedFilename"], r"\Apentrail-.*\.png\Z")
        self.tap("Space")
        self.assert_picture(set(), 14, "Space clears")
        self.tap("Q")
        self.assert_ended("Q quits")
        self.tap("D")
        self.assert_picture(set(), BLACK, "a tap starts a fresh program")

    def corner_pixel(self):
        """The canvas's top left pixel, which is the background's, as 0xRRGGBB."""
        r, g, b = self.browser.evaluate(
            "Array.from(document.getElementById('screen').getContext('2d')"
            ".getImageData(0, 0, 1, 1).data.slice(0, 3))")
        return r << 16 | g << 8 | b

    def test_taps_draw_colour_clear_and_quit_as_the_keys_do(self):
        self.open_phone_page()
        self.tap("D", "D", "D", "W", "A")
        drawn = line((161, 100), (163, 100)) | {(163, 99), (162, 99)}
        self.assert_picture(drawn, BLACK, "taps on the pad draw")
        self.tap("4")
        self.assert_picture(drawn, RED, "a swatch sets the background")
        self.browser.key("KeyS", "s", "s")
        self.assert_picture(drawn | {(162, 100)}, RED, "the hardware keyboard still types")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")
        self.tap("Space")
        self.assert_picture(set(), RED, "Space clears")
        self.turn(LANDSCAPE)
        self.tap("S", "P")
        self.assert_picture({(160, 101)}, 14, "taps on its side")
        self.tap("Q")
        self.assert_ended("a tap on quit")
        self.tap("D")
        self.assert_picture(set(), BLACK, "a tap starts a fresh program, which the key is not for")
        self.assertEqual(self.status(), "")
        self.tap("D")
        self.assert_picture({(161, 100)}, BLACK, "taps draw in the fresh program")

    def test_a_click_on_quit_ends_the_program_until_the_next_press(self):
        self.open_phone_page()
        self.tap("D")
        self.assert_picture({(161, 100)}, BLACK, "a tap before the click")
        self.browser.click(*self.centre("Q"))
        self.assert_ended("a click on quit")
        self.browser.click(*self.centre("S"))
        self.assert_picture(set(), BLACK, "a click starts a fresh program, which the key is not for")
        self.assertEqual(self.status(), "")

    def test_the_picture_and_every_key_have_a_name_that_holds_what_they_show(self):
        self.open_phone_page()
        self.browser.page("Accessibility.enable")
        nodes = self.browser.page("Accessibility.getFullAXTree")["nodes"]
        named = [
            (node["role"]["value"], node.get("name", {}).get("value", ""))
            for node in nodes
            if not node.get("ignored") and "role" in node
        ]
        pictures = [name for role, name in named if role == "application"]
        self.assertEqual(len(pictures), 1)
        self.assertTrue(pictures[0].startswith("PENTRAIL picture"), pictures[0])
        labels = self.browser.evaluate(
            "Array.from(document.querySelectorAll('#keys button'), (key) => key.textContent)"
        )
        names = [name for role, name in named if role == "button" and name != "Save picture"]
        self.assertEqual(len(names), len(KEY_NAMES))
        for key, label, name in zip(KEY_NAMES, labels, names):
            with self.subTest(key):
                self.assertTrue(name.startswith(key + ", "), name)
                self.assertIn(label.lower(), name.lower(), "the name holds what the key shows")
        self.assertIn("Space, clear", names)
        self.assertIn("Q, quit", names)
        self.assertIn("4, red", names)

    def test_a_held_key_repeats_at_the_pcs_rate_and_fingers_hold_keys_together(self):
        self.open_phone_page()
        held = self.hold(["D"], 1.5)
        self.next_frames()
        expected = 1 + max(0, int((held - REPEAT_DELAY_S) * REPEAT_RATE) + 1)
        dots = self.white_dots()
        print(f"\nD held for {held:.2f} s gave {len(dots)} keystrokes (the PC's rate: {expected})")
        self.assertEqual(dots, line((161, 100), (160 + len(dots), 100)))
        self.assertLessEqual(abs(len(dots) - expected), 3)
        self.tap("Space")
        self.hold(["D", "S"], 1.5)
        self.next_frames()
        dots = self.white_dots()
        # Both keys repeat: every dot lies right of or below the one before, as far as each went.
        right = max(x for x, _ in dots) - 160
        down = max(y for _, y in dots) - 100
        self.assertEqual(len(dots), right + down)
        self.assertLessEqual(abs(right - expected), 3)
        self.assertLessEqual(abs(down - expected), 3)
        self.assertLess(self.idle_busy_share("idle page on a phone, no key held"), 0.01)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


if __name__ == "__main__":
    unittest.main()
