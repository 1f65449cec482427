"""Benchmarks of the page in headless Chromium: the size of its files, the time from the page's
load to its first frame, on this machine and on a throttled "Slow 4G" link (150 ms, 1.6 Mbps)
with the files sent as they are and gzipped, as at a first visit, and how busy its main thread
is while it idles, each with its goal. None is asserted; the run fails only when the page cannot
be measured at all.

Usage: web_bench.py FOLDER, the page's folder that `make web` built (build-web/page).
"""

import functools
import gzip
import http.server
import os
import statistics
import sys
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import browser  # noqa: E402

SIZE_GOAL_BYTES = 250_000
FIRST_FRAME_GOAL_MS = 100
IDLE_GOAL_PERCENT = 1.0
IDLE_SECONDS = 10
LOADS = 5
# Chromium's "Slow 4G": 150 ms of latency, 1.6 Mbps down, 750 kbps up.
SLOW_4G = {"latency": 150, "downloadThroughput": 1_600_000 / 8, "uploadThroughput": 750_000 / 8}


class GzipHandler(http.server.SimpleHTTPRequestHandler):
    """Sends each file gzipped, as a web server that compresses does, and logs nothing."""

    def log_message(self, *arguments):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        try:
            with open(path, "rb") as file:
                body = gzip.compress(file.read())
        except OSError:
            self.send_error(404)
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return None


def gzip_server(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(GzipHandler, directory=folder)
    )
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def first_frame_ms(page, address):
    page.open(address)
    page.wait_for("performance.getEntriesByName('pentrail-first-frame').length > 0", "a frame")
    return page.evaluate("performance.getEntriesByName('pentrail-first-frame')[0].startTime")


def spread(times):
    return (f"{statistics.median(times):.1f} ms (fastest {min(times):.1f},"
            f" slowest {max(times):.1f})")


def main():
    folder = sys.argv[1]
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}
    compressing = gzip_server(folder)
    with browser.PageServer(folder) as server, browser.Browser() as page:
        # Each load as a first visit: nothing from the HTTP cache or the service worker.
        page.page("Network.enable")
        page.page("Network.setCacheDisabled", cacheDisabled=True)
        page.page("Network.setBypassServiceWorker", bypass=True)
        loads = [first_frame_ms(page, server.address) for _ in range(LOADS)]
        page.page("Network.emulateNetworkConditions", offline=False, **SLOW_4G)
        slow = [first_frame_ms(page, server.address) for _ in range(LOADS)]
        address = f"http://127.0.0.1:{compressing.server_address[1]}/"
        slow_gzipped = [first_frame_ms(page, address) for _ in range(LOADS)]
        page.page("Network.emulateNetworkConditions", offline=False, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)
        idle = 100 * page.busy_share(IDLE_SECONDS)
    compressing.shutdown()
    rows = [
        ("page files (" + ", ".join(f"{name} {size}" for name, size in sizes.items()) + ")",
         f"{sum(sizes.values())} bytes", f"under {SIZE_GOAL_BYTES} bytes"),
        (f"load to first frame, median of {LOADS}", spread(loads), f"under {FIRST_FRAME_GOAL_MS} ms"),
        ("load to first frame on Slow 4G", spread(slow), "as low as it goes"),
        ("load to first frame on Slow 4G, gzipped", spread(slow_gzipped), "as low as it goes"),
        (f"main thread busy while idle, {IDLE_SECONDS} s", f"{idle:.3f} %",
         f"under {IDLE_GOAL_PERCENT} %"),
    ]
    widths = [max(len(row[column]) for row in rows) for column in range(2)]
    for figure, value, goal in rows:
        print(f"{figure:<{widths[0]}}  {value:<{widths[1]}}  {goal}")


if __name__ == "__main__":
    main()
