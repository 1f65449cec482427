"""The page as something to install and to use without a network, in Debian's Chromium, headless:
its icons, manifest and service worker served without a missing file, each downloaded once, and
only after the first picture, whose files come compressed; opened again with its server stopped;
a new build shown at once and taking over from the old."""

import os
import pathlib
import re
import shutil
import tempfile
import unittest
import urllib.parse

import browser
import png
from pictures import BLACK, PALETTE, WHITE
from web_page import WEB_DIR, PageTestCase

ICON_SIZES = (32, 192, 512)
# The icon's keys draw white lines on blue.
BLUE = PALETTE[1]


class InstallablePageTest(PageTestCase):
    def setUp(self):
        super().setUp()
        self.browser.page("Network.enable")

    def failed_requests(self):
        """The page's requests that failed or were answered with an error, and its uncaught
        errors, since the last call."""
        failed = []
        for event in self.browser.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Network.responseReceived" and params["response"]["status"] >= 400:
                failed.append(f"{params['response']['url']}: {params['response']['status']}")
            elif method == "Network.loadingFailed" and not params.get("canceled"):
                failed.append(f"a request failed: {params.get('errorText')}")
            elif method == "Runtime.exceptionThrown":
                failed.append(f"uncaught: {params['exceptionDetails'].get('text')}")
        self.browser.events.clear()
        return failed

    def wait_for_service_worker(self):
        self.browser.evaluate("navigator.serviceWorker.ready.then(() => true)", awaiting=True)
        self.browser.wait_for("navigator.serviceWorker.controller !== null", "the service worker")

    def test_the_manifest_names_the_page_and_its_icons_which_the_program_drew(self):
        self.open_page()
        self.next_frames()
        manifest = self.browser.page("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [])
        self.assertEqual(self.failed_requests(), [], "every file the page asks for is there")
        fields = self.browser.evaluate(
            "fetch('manifest.webmanifest').then((response) => response.json())", awaiting=True
        )
        self.assertEqual(fields["name"], "PENTRAIL")
        self.assertEqual(fields["start_url"], "./")
        self.assertIn(fields["display"], ("fullscreen", "standalone"))
        self.assertEqual(fields["theme_color"], "#000000")
        purposes = {(icon["sizes"], icon["purpose"]) for icon in fields["icons"]}
        for size in ("192x192", "512x512"):
            self.assertIn((size, "any"), purposes)
            self.assertIn((size, "maskable"), purposes)
        icon = self.browser.evaluate(
            "document.querySelector('link[rel=icon]').getAttribute('href')"
        )
        self.assertEqual(icon, "pentrail-32.png")
        for size in ICON_SIZES:
            with self.subTest(size):
                with open(os.path.join(WEB_DIR, f"pentrail-{size}.png"), "rb") as file:
                    image = png.Png(file.read())
                self.assertEqual((image.width, image.height), (size, size))
                colours = {image.colour(x, y) for y in range(size) for x in range(size)}
                self.assertEqual(colours, {BLUE, WHITE}, "white lines on blue, drawn")
        maskable = [icon for icon in fields["icons"] if icon["purpose"] == "maskable"]
        for icon in maskable:
            with self.subTest(icon["src"]):
                self.assert_maskable(self.served_image(icon["src"]), icon["sizes"])

    def served_image(self, name):
        """The image `name` as the page's server serves it to the page."""
        data = self.browser.evaluate(
            f"fetch({name!r}).then((response) => response.ok ? response.arrayBuffer() : null)"
            ".then((body) => body && Array.from(new Uint8Array(body)))",
            awaiting=True,
        )
        self.assertIsNotNone(data, f"{name} is served")
        return png.Png(bytes(data))

    def assert_maskable(self, image, sizes):
        """A maskable icon: its drawing within the circle of radius 40 % of its size around its
        centre, on the picture's background everywhere else, the corners too."""
        size = image.width
        self.assertEqual(f"{image.width}x{image.height}", sizes)
        centre, safe_radius = size / 2, 0.4 * size
        outside = [
            (x, y)
            for y in range(size)
            for x in range(size)
            if image.colour(x, y) != BLUE
            and max(abs(x - centre), abs(x + 1 - centre)) ** 2
            + max(abs(y - centre), abs(y + 1 - centre)) ** 2
            > safe_radius**2
        ]
        self.assertEqual(outside, [], "nothing drawn outside the safe circle")
        colours = {image.colour(x, y) for y in range(size) for x in range(size)}
        self.assertEqual(colours, {BLUE, WHITE}, "white lines on blue, drawn")

    def test_the_first_picture_comes_first_from_its_own_files_each_compressed(self):
        # Nothing that only installing the page needs shares the link before the first picture,
        # and each of its files comes compressed, as Chromium takes brotli.
        self.open_page()
        shown = self.browser.evaluate(
            "performance.timeOrigin + performance.getEntriesByName('pentrail-first-frame')[0]"
            ".startTime")
        self.wait_for_service_worker()
        self.next_frames()
        asked, encodings = [], {}
        for event in self.browser.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Network.requestWillBeSent" and params["wallTime"] * 1000 < shown:
                asked.append(urllib.parse.urlsplit(params["request"]["url"]).path)
            elif method == "Network.responseReceived":
                headers = {name.lower(): value for name, value in params["response"]["headers"].items()}
                encodings[urllib.parse.urlsplit(params["response"]["url"]).path] = headers.get(
                    "content-encoding")
        self.assertEqual(sorted(asked), ["/", "/page.js", "/pentrail.js", "/pentrail.wasm"])
        self.assertEqual({path: encodings[path] for path in asked}, dict.fromkeys(asked, "br"))
        self.assertIn("/manifest.webmanifest", encodings, "the manifest after the first picture")

    def test_after_one_visit_the_page_opens_and_runs_with_its_server_stopped(self):
        # Only the service worker's files, not the browser's HTTP cache, can answer then.
        self.browser.page("Network.setCacheDisabled", cacheDisabled=True)
        with browser.PageServer(WEB_DIR) as server:
            self.browser.open(server.address)
            self.wait_for_service_worker()
        self.browser.open(server.address + "#keys=dd")
        self.browser.wait_for(
            "performance.getEntriesByName('pentrail-first-frame').length > 0", "the first frame"
        )
        self.assert_picture({(161, 100), (162, 100)}, BLACK, "the page without its server")
        self.type("s")
        self.assert_picture({(161, 100), (162, 100), (162, 101)}, BLACK, "keys draw offline")
        self.type("q")
        self.assert_ended("Q offline")
        self.type("d")
        self.assert_picture(set(), BLACK, "a fresh program offline")
        self.assertEqual([f for f in self.failed_requests() if f.startswith("uncaught")], [])

    def test_the_first_visit_downloads_each_file_once(self):
        with tempfile.TemporaryFile("w+") as log:
            with browser.PageServer(WEB_DIR, log=log) as server:
                self.browser.open(server.address)
                self.wait_for_service_worker()
            log.seek(0)
            answers = re.findall(r'"GET (\S+) HTTP/1\.1" (\d+)', log.read())
        downloads = [path for path, status in answers if status == "200"]
        self.assertIn("/pentrail.wasm", downloads)
        self.assertIn("/pentrail-512.png", downloads, "the worker keeps what the page did not load")
        self.assertEqual(sorted(downloads), sorted(set(downloads)), "no file twice")
        # The browser may ask again for an icon it shows, which costs no bytes.
        self.assertEqual([answer for answer in answers if answer[1] not in ("200", "304")], [])
        print(f"\nfirst visit: {len(answers)} requests for {len(set(downloads))} files")

    def test_a_new_build_is_the_one_shown_at_the_first_visit_after_it(self):
        with tempfile.TemporaryDirectory(prefix="pentrail-page-") as folder:
            page = pathlib.Path(folder) / "page"
            shutil.copytree(WEB_DIR, page)
            with browser.PageServer(str(page)) as server:
                self.browser.open(server.address)
                self.wait_for_service_worker()
                old = self.cache_names()
                self.assertEqual(len(old), 1)
                self.rebuild(page)
                # The next visit shows the new page, and finds the new worker, which keeps the
                # new files and takes over.
                self.browser.open(server.address)
                self.assertEqual(self.browser.evaluate("document.title"), "PENTRAIL, rebuilt")
                self.browser.wait_for(
                    f"caches.keys().then((names) => window.kept = names) && "
                    f"window.kept && window.kept.length === 1 && window.kept[0] !== {old[0]!r}",
                    "the new build's cache alone",
                )
            # Without the server, from the new build's kept files.
            self.browser.open(server.address)
            self.browser.wait_for(
                "performance.getEntriesByName('pentrail-first-frame').length > 0", "the first frame"
            )
            self.assertEqual(self.browser.evaluate("document.title"), "PENTRAIL, rebuilt")

    def cache_names(self):
        return self.browser.evaluate("caches.keys()", awaiting=True)

    @staticmethod
    def rebuild(page):
        """What a build that changes the page does: a new page, and a worker of a new version."""
        index = page / "index.html"
        index.write_text(index.read_text().replace("<title>PENTRAIL<", "<title>PENTRAIL, rebuilt<"))
        worker = page / "service-worker.js"
        worker.write_text(
            re.sub(r'"pentrail-[0-9a-f]+"', '"pentrail-rebuilt"', worker.read_text())
        )


if __name__ == "__main__":
    unittest.main()
