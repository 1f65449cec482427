"""The program as a web page, in Debian's Chromium, headless: typed into as a person types, its
canvas read back pixel by pixel, resized, left idle, ended by Q and started again, and opened
from a link that types keys ahead."""

import os
import tempfile
import time
import unittest
import urllib.parse

import browser
import built_apart
import png
from pictures import (
    BLACK,
    CENTRE,
    FRAME,
    FRAME_KEYS,
    RED,
    SURFACE_HEIGHT,
    SURFACE_WIDTH,
    YELLOW,
    differences,
    saved_differences,
    line,
    picture_rectangle,
)

# The page's folder.
WEB_DIR = built_apart.built_path(
    "PENTRAIL_WEB",
    lambda folder: os.path.isfile(os.path.join(folder, "index.html")),
    "no page there; make web builds it into build-web/page",
)
ENDED = "PENTRAIL has ended. Press a key or click to start it again."

# The keys of the US keyboard by the character they type: the event's `code` and `key`.
NAMED_KEYS = {
    "up": ("ArrowUp", "ArrowUp"),
    "f1": ("F1", "F1"),
    "enter": ("Enter", "Enter"),
    "escape": ("Escape", "Escape"),
    "tab": ("Tab", "Tab"),
}
ALT = 1
CTRL = 2
SHIFT = 8


def key_of(character):
    """The `code` and `key` of the key that types `character`."""
    if character == " ":
        return "Space", " "
    if character.isdigit():
        return f"Digit{character}", character
    return f"Key{character.upper()}", character


class CanvasShot:
    """The canvas's pixels, as the picture tests read a screenshot: each an 0xRRGGBB number."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self._rgba = width, height, rgba

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return self._rgba[i] << 16 | self._rgba[i + 1] << 8 | self._rgba[i + 2]

    def is_span_of(self, rgb, y, left, right):
        return all(self.pixel(x, y) == rgb for x in range(left, right))


class PageTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.PageServer(WEB_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = browser.Browser()
        self.addCleanup(self.browser.close)

    def open_page(self, fragment=""):
        self.browser.open(self.server.address + fragment)
        self.browser.wait_for(
            "performance.getEntriesByName('pentrail-first-frame').length > 0", "the first frame"
        )

    def type(self, text, modifiers=0):
        for character in text:
            code, key = key_of(character)
            self.browser.key(code, key, "" if modifiers & CTRL else character, modifiers)

    def press(self, name, modifiers=0):
        code, key = NAMED_KEYS[name]
        self.browser.key(code, key, "\r" if name == "enter" else "", modifiers)

    def next_frames(self):
        """Waits until the page has shown two more animation frames."""
        self.browser.evaluate(
            "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))",
            awaiting=True,
        )

    def shot(self):
        return CanvasShot(*self.browser.canvas_pixels())

    def assert_picture(self, dots, background, what):
        self.next_frames()
        found = differences(self.shot(), dots, background)
        self.assertEqual(found, [], what)

    def idle_busy_share(self, what, seconds=10):
        """The share of `seconds` of idling in which the page's main thread was busy, printed."""
        busy = self.browser.busy_share(seconds)
        print(f"\n{what}: main thread busy {busy:.3%} of {seconds} seconds (goal: under 1 %)")
        return busy

    def status(self):
        """The status line's text where it is shown on the screen, else ''."""
        return self.browser.evaluate(
            """(() => {
                const line = document.getElementById("status");
                const box = line.getBoundingClientRect();
                const isShown = line.checkVisibility() && box.width > 0 && box.height > 0 &&
                    box.top >= 0 && box.bottom <= innerHeight;
                return isShown ? line.textContent : "";
            })()"""
        )

    def assert_ended(self, what):
        """Waits until the page shows that the program has ended, and checks that it goes on
        showing it while no key or click comes."""
        self.browser.wait_for(
            f"document.getElementById('status').textContent === '{ENDED}'", what
        )
        for _ in range(5):
            self.next_frames()
        time.sleep(0.3)
        self.assertEqual(self.status(), ENDED, f"{what}: the page says so until a key or click")


class PageTest(PageTestCase):
    def test_keys_draw_colour_and_clear_as_in_the_window(self):
        self.open_page()
        self.assertEqual(self.browser.evaluate("document.title"), "PENTRAIL")
        self.assert_picture(set(), BLACK, "the blank black picture at the start")
        self.type("dDdD")
        drawn = line((161, 100), (164, 100))
        self.assert_picture(drawn, BLACK, "D draws a line of dots, upper case alike")
        self.type("wwaS")
        drawn |= {(164, 99), (164, 98), (163, 98), (163, 99)}
        self.assert_picture(drawn, BLACK, "W, A and S move up, left and down")
        self.type("4")
        self.assert_picture(drawn, RED, "4 colours the background and the border red")
        self.type("y")
        self.assert_picture(drawn, 10, "Y: light green")
        self.type("P")
        self.assert_picture(drawn, YELLOW, "P: yellow")
        for name in NAMED_KEYS:
            self.press(name)
        self.type("c", CTRL)
        self.type("x")
        self.browser.key("Digit1", "!", "!", SHIFT)
        self.assert_picture(drawn, YELLOW, "other keys change nothing")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen",
                         "Tab leaves the focus on the picture")
        self.type(" ")
        self.assert_picture(set(), YELLOW, "Space clears the picture, the background stays")
        self.type("ad")
        self.assert_picture({(159, 100), CENTRE}, YELLOW, "after Space the pen starts at the centre")

    def test_the_browsers_shortcuts_stay_the_browsers_and_the_programs_keys_the_pages(self):
        self.open_page()
        self.type("d")
        self.assert_picture({(161, 100)}, BLACK, "the key before the others")
        # A listener after the page's notes whether the page kept the key from the browser, then
        # keeps it itself, so that the browser does not reload or go back under the test.
        self.browser.evaluate(
            """window.kept = [];
            window.addEventListener("keydown", (event) => {
                window.kept.push(event.defaultPrevented);
                event.preventDefault();
            });"""
        )
        browsers = [
            ("Ctrl+plus", "Equal", "=", CTRL), ("Ctrl+minus", "Minus", "-", CTRL),
            ("Ctrl+0", "Digit0", "0", CTRL), ("F5", "F5", "F5", 0), ("Ctrl+R", "KeyR", "r", CTRL),
            ("Ctrl+F", "KeyF", "f", CTRL), ("Alt+Left", "ArrowLeft", "ArrowLeft", ALT),
            ("F11", "F11", "F11", 0), ("Ctrl+Shift+I", "KeyI", "I", CTRL | SHIFT),
        ]
        pages = [
            ("Space", "Space", " ", 0), ("Tab", "Tab", "Tab", 0), ("ArrowDown", "ArrowDown", "ArrowDown", 0),
            ("Backspace", "Backspace", "Backspace", 0), ("Slash", "Slash", "/", 0),
            ("Quote", "Quote", "'", 0), ("Shift+Tab", "Tab", "Tab", SHIFT),
        ]
        for keys, kept in [(browsers, False), (pages, True)]:
            for name, code, key, modifiers in keys:
                with self.subTest(name):
                    self.browser.evaluate("window.kept.length = 0")
                    self.browser.key(code, key, "", modifiers)
                    self.assertEqual(self.browser.evaluate("window.kept"), [kept])
            if not kept:
                self.assert_picture({(161, 100)}, BLACK, "the program ignores the browser's keys")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")

    def test_alt_enter_switches_full_screen_on_and_off(self):
        self.open_page()
        self.type("d")
        self.press("enter", ALT)
        self.browser.wait_for("document.fullscreenElement !== null", "full screen")
        self.assert_picture({(161, 100)}, BLACK, "the picture in full screen")
        self.press("enter", ALT)
        self.browser.wait_for("document.fullscreenElement === null", "full screen to end")
        self.assert_picture({(161, 100)}, BLACK, "Alt+Enter is no key of the program")

    def test_print_screen_and_the_save_control_download_the_picture_as_shown(self):
        with tempfile.TemporaryDirectory(prefix="pentrail-downloads-") as downloads:
            # Each download is kept under its own id; its name is the one the page gave it.
            self.browser.call(
                "Browser.setDownloadBehavior",
                behavior="allowAndName",
                downloadPath=downloads,
                eventsEnabled=True,
            )
            self.open_page("#keys=dds4")
            drawn = {(161, 100), (162, 100), (162, 101)}
            self.assert_picture(drawn, RED, "the picture to save")
            self.browser.key("PrintScreen", "PrintScreen")
            self.assert_downloaded_picture(self.next_download(downloads), drawn, RED)
            self.type("d")
            x, y = self.browser.evaluate(
                "(() => { const r = document.getElementById('save').getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
            )
            self.browser.click(x, y)
            self.assert_downloaded_picture(self.next_download(downloads), drawn | {(163, 101)}, RED)
            self.type("w")
            self.assert_picture(drawn | {(163, 101), (163, 100)}, RED, "the program draws on")
            self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")

    def next_download(self, folder):
        """Waits for the next download to begin and end; the path of the file it wrote."""
        begun = self.browser.wait_for_event("Browser.downloadWillBegin")["params"]
        self.assertRegex(begun["suggestedFilename"], r"\Apentrail-\d{8}-\d{6}\.png\Z")
        self.browser.wait_for_event(
            "Browser.downloadProgress",
            lambda params: params["guid"] == begun["guid"] and params["state"] == "completed",
        )
        return os.path.join(folder, begun["guid"])

    def assert_downloaded_picture(self, path, dots, background):
        with open(path, "rb") as file:
            image = png.Png(file.read())
        self.assertEqual((image.width, image.height), (SURFACE_WIDTH, SURFACE_HEIGHT))
        self.assertEqual(
            saved_differences(image, dots, background), [], "the saved picture differs from the shown"
        )

    def test_q_ends_the_program_and_a_key_or_a_click_starts_a_fresh_one(self):
        self.open_page()
        self.type("dd4")
        self.assert_picture({(161, 100), (162, 100)}, RED, "the keys before Q")
        self.type("q")
        self.assert_ended("Q")
        shot = self.shot()
        self.assertTrue(
            all(shot.is_span_of(0x000000, y, 0, shot.width) for y in range(0, shot.height, 7)),
            "the text screen comes back blank",
        )
        self.type("d")
        self.assert_picture(set(), BLACK, "a key starts a fresh program, which the key is not for")
        self.assertEqual(self.status(), "")
        self.type("s")
        self.assert_picture({(160, 101)}, BLACK, "keys draw in the fresh program")
        self.type("q")
        self.assert_ended("the second Q")
        self.browser.click(10, 10)
        self.assert_picture(set(), BLACK, "a click starts a fresh program")
        self.assertEqual(self.status(), "")

    def test_a_link_types_its_keys_ahead_and_none_is_lost(self):
        self.open_page("#keys=" + urllib.parse.quote(FRAME_KEYS + "u"))
        self.assert_picture(FRAME, 11, "the frame along the edges, typed ahead far beyond the buffer")
        self.type("s")
        self.assert_picture(FRAME, 11, "after the typed-ahead keys the program waits for keys")
        self.open_page("#keys=" + urllib.parse.quote("dd\u20ac\u00e9 d2"))
        self.assert_picture({(161, 100)}, 2, "characters that make no keystroke are skipped")

    def test_a_malformed_or_overlong_link_types_nothing_and_breaks_nothing(self):
        for name, fragment in [
            ("malformed", "#keys=dd%E0%A4%A"),
            ("overlong", "#keys=" + "d" * (1 << 20)),
        ]:
            with self.subTest(name):
                self.open_page(fragment)
                self.assert_picture(set(), BLACK, "nothing typed")
                self.type("d")
                self.assert_picture({(161, 100)}, BLACK, "keys still draw")

    def save_row_height(self):
        """The height of the row below the picture that holds the save control, in CSS pixels."""
        return self.browser.evaluate(
            "innerHeight - document.getElementById('screen').getBoundingClientRect().height")

    def test_a_resize_keeps_the_picture_4_by_3_centred_in_the_border(self):
        self.open_page("#keys=" + FRAME_KEYS)
        self.assert_picture(FRAME, 1, "the frame along the edges")
        save_row = self.save_row_height()
        # Sizes wider and taller than 4:3, at several device pixel ratios.
        for width, height, scale in [(1100, 850, 1), (600, 900, 2), (1000, 700, 1.5), (400, 300, 1)]:
            with self.subTest(f"{width}x{height} at {scale}"):
                self.browser.page(
                    "Emulation.setDeviceMetricsOverride",
                    width=width,
                    height=height,
                    deviceScaleFactor=scale,
                    mobile=False,
                )
                self.next_frames()
                shot = self.shot()
                self.assertEqual(
                    (shot.width, shot.height),
                    (round(width * scale), round((height - save_row) * scale)),
                    "the canvas has the device pixels it is shown at",
                )
                self.assertEqual(differences(shot, FRAME, 1), [])
                self.assert_save_lies_outside_the_picture(shot, scale)

    def assert_save_lies_outside_the_picture(self, shot, scale):
        left, top, width, height = picture_rectangle(shot.width, shot.height)
        save = self.browser.evaluate(
            "(() => { const r = document.getElementById('save').getBoundingClientRect();"
            " return [r.left, r.top, r.right, r.bottom]; })()"
        )
        self.assertTrue(
            save[2] * scale <= left or save[0] * scale >= left + width
            or save[3] * scale <= top or save[1] * scale >= top + height,
            f"the save control at {save} lies outside the picture",
        )

    def test_every_size_from_one_to_three_device_pixels_a_pixel_shows_each_pixel_sharp(self):
        self.open_page("#keys=" + FRAME_KEYS)
        self.assert_picture(FRAME, 1, "the frame along the edges")
        # From 1 to 3 device pixels a picture pixel across, in tenths, at one device pixel a CSS
        # pixel; and 800x600 and 700x525 as a window, and at two device pixels a CSS pixel.
        sizes = [(352 * tenths // 10, 272 * tenths // 10, 1) for tenths in range(10, 31)]
        sizes += [(800, 600, 1), (700, 525, 1), (400, 300, 2), (350, 262, 2)]
        # The window is the picture's canvas and the save control's row below it.
        save_row = self.save_row_height()
        for width, height, scale in sizes:
            with self.subTest(f"{width}x{height} at {scale}"):
                self.browser.page(
                    "Emulation.setDeviceMetricsOverride",
                    width=width,
                    height=height + save_row,
                    deviceScaleFactor=scale,
                    mobile=False,
                )
                self.next_frames()
                shot = self.shot()
                self.assertEqual((shot.width, shot.height), (width * scale, height * scale))
                self.assertEqual(differences(shot, FRAME, 1), [])

    def test_an_idle_page_keeps_its_main_thread_free(self):
        self.open_page()
        self.type("dd")
        self.assert_picture({(161, 100), (162, 100)}, BLACK, "the keys before the idle time")
        self.assertLess(self.idle_busy_share("idle page"), 0.01)
        self.type("s")
        self.assert_picture({(161, 100), (162, 100), (162, 101)}, BLACK, "a key after idling")
    def test_an_event_of_an_unknown_kind_or_modifier_is_an_error_not_no_event(self):
        # Such an event is a mistake of the page's: the program never takes it for no event, or
        # for a key without the modifier.
        unknown = {
            "{ kind: 'paste' }": "an event of an unknown kind: paste",
            "{ kind: 'keyDown', code: 'KeyD', character: 100, held: { meta: true } }":
                "a key's event with an unknown modifier: meta",
        }
        # The test plays such a page: the run that the page hands to the program (createPentrail's
        # `page`, which pentrail.js defines) is kept, to queue into it what the page never does.
        self.browser.page("Page.addScriptToEvaluateOnNewDocument", source="""{
            let defined = null;
            Object.defineProperty(window, "createPentrail", {
              get: () => defined && ((settings) => {
                window.keptRun = settings.page;
                return defined(settings);
              }),
              set: (value) => { defined = value; },
            });
        }""")
        for event, error in unknown.items():
            with self.subTest(event=event):
                self.open_page()
                self.type("d")
                self.assert_picture({(161, 100)}, BLACK, "the key before the event")
                self.browser.events.clear()
                self.browser.evaluate(f"setTimeout(() => keptRun.queue({event}))")
                thrown = self.browser.wait_for_event("Runtime.exceptionThrown")
                self.assertIn(
                    f"The page queued {error}",
                    thrown["params"]["exceptionDetails"]["exception"]["description"],
                )


class PageMessageTest(PageTestCase):
    """Where the program cannot run, the page says why and what to do, and shows no control."""

    def assert_says(self, words, what):
        self.browser.wait_for(f"document.body.innerText.includes({words!r})", what)
        shown = self.browser.evaluate(
            "Array.from(document.querySelectorAll('button, canvas'))"
            ".filter((element) => element.checkVisibility({ visibilityProperty: true }))"
            ".map((element) => element.id)")
        self.assertEqual(shown, [], f"{what}: no picture, no control")

    def test_without_webassembly_it_says_the_browser_needs_it(self):
        self.browser.close()
        self.browser = browser.Browser(arguments=["--js-flags=--jitless"])
        self.browser.open(self.server.address)
        self.assert_says("PENTRAIL needs WebAssembly, which this browser does not offer or has "
                         "turned off", "the page without WebAssembly")
        self.assertNotIn("reload", self.browser.evaluate("document.body.innerText"))

    def test_without_javascript_it_says_to_turn_it_on(self):
        self.browser.page("Emulation.setScriptExecutionDisabled", value=True)
        self.browser.open(self.server.address)
        self.assert_says("turn JavaScript on for this site, then reload the page",
                         "the page without JavaScript")

    def test_from_a_file_it_says_to_serve_it(self):
        self.browser.open("file://" + os.path.join(os.path.abspath(WEB_DIR), "index.html"))
        self.assert_says("PENTRAIL runs only from a web server, not from a file: `make run-web` "
                         "serves it.", "the page from a file")
        thrown = [event for event in self.browser.events
                  if event.get("method") == "Runtime.exceptionThrown"]
        self.assertEqual(thrown, [], "nothing is tried that a file cannot do")


class PageOnDevicesTestCase(PageTestCase):
    # A desktop's window of the picture's own shape and a phone, by touch.
    DEVICES = [
        ("desktop", False, {"width": 400, "height": 300, "mobile": False}),
        ("phone", True, {"width": 360, "height": 640, "mobile": True}),
    ]

    def open_on(self, touch, metrics):
        """Opens the page on the device, and waits until the program has handed it its keys."""
        self.browser.page("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
        self.browser.page("Emulation.setDeviceMetricsOverride", deviceScaleFactor=2, **metrics)
        self.open_page()
        self.browser.wait_for("document.querySelectorAll('#keys button').length > 0",
                              "the on-screen keys")


class PageLayoutShiftTest(PageOnDevicesTestCase):
    def test_nothing_moves_as_the_page_loads_on_a_desktop_or_a_phone(self):
        self.browser.page("Page.addScriptToEvaluateOnNewDocument", source="""
            window.shifts = [];
            new PerformanceObserver((list) => {
                window.shifts.push(...list.getEntries().map((entry) => entry.value));
            }).observe({ type: "layout-shift", buffered: true });""")
        for name, touch, metrics in self.DEVICES:
            with self.subTest(name):
                self.open_on(touch, metrics)
                self.next_frames()
                time.sleep(0.5)
                self.assertEqual(self.browser.evaluate("window.shifts"), [])


def axe_core_script():
    """axe-core's script, where scripts/install-deps test installs it."""
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    path = os.path.join(cache, "pentrail", "npm", "node_modules", "axe-core", "axe.min.js")
    if not os.path.isfile(path):
        raise RuntimeError(f"no axe-core at {path}: scripts/install-deps test installs it")
    with open(path, encoding="utf-8") as file:
        return file.read()


class PageAccessibilityTest(PageOnDevicesTestCase):
    def test_axe_core_finds_nothing_on_a_desktop_or_a_phone(self):
        script = axe_core_script()
        for name, touch, metrics in self.DEVICES:
            with self.subTest(name):
                self.open_on(touch, metrics)
                self.browser.evaluate(script)
                # Every rule of WCAG 2.2 A and AA and of axe's best practices, and whether each
                # control's visible label lies inside its accessible name.
                violations = self.browser.evaluate(
                    """axe.run(document, {
                        runOnly: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa",
                                  "best-practice", "experimental"],
                    }).then((results) => results.violations.map((violation) =>
                        `${violation.id}: ${violation.nodes.map((node) => node.html).join(", ")}`))""",
                    awaiting=True)
                self.assertEqual(violations, [])
                self.assertIn("drawing program", self.browser.evaluate(
                    "document.querySelector('meta[name=description]').content"))


class PageWithoutCanvasTest(PageTestCase):
    def test_a_browser_without_a_2d_canvas_gets_the_report(self):
        self.browser.page(
            "Page.addScriptToEvaluateOnNewDocument",
            source="HTMLCanvasElement.prototype.getContext = () => null;",
        )
        self.browser.open(self.server.address)
        self.browser.wait_for(
            "document.getElementById('console').textContent.includes('Hit any key')",
            "the report and its prompt",
        )
        text = self.browser.evaluate("document.getElementById('console').textContent")
        self.assertRegex(
            text,
            r"\A\nIllegal function call in module PENTRAIL at address [0-9A-F]{4}:[0-9A-F]{4}\n"
            r"\nHit any key to return to system\Z",
        )
        self.assertEqual(self.status(), "")
        self.type("x")
        self.browser.wait_for(f"document.getElementById('status').textContent === '{ENDED}'",
                              "the end after the key")


if __name__ == "__main__":
    unittest.main()
