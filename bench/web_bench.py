"""Benchmarks of the page in headless Chromium, served by its own server (scripts/serve-web) as
at a first visit (nothing from the HTTP cache or the service worker), each figure beside its peer
or its floor, with their ratio:

- the time from the page's load to its first picture on this machine, beside a page of one file
  that puts a picture on a canvas as soon as it is parsed, measured interleaved with it;
- the same over slow links (400 ms of round trip and 50 KB/s; Chromium's "Slow 4G"), throttled
  through the DevTools protocol, beside the floor of that link: the bytes that the first picture
  needs, as the server sent them, at the link's rate, plus the round trips that no page avoids
  (the document's, then one for the files it names, all asked at once);
- the size of its files, and how busy its main thread is while it idles, each with its goal.

None is asserted; the run fails only when the page cannot be measured at all.

Usage: web_bench.py FOLDER, the page's folder that `make web` built (build-web/page).
"""

import os
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import browser  # noqa: E402

SIZE_GOAL_BYTES = 250_000
LOCAL_GOAL_RATIO = 1.5
LINK_GOAL_RATIO = 1.3
IDLE_GOAL_PERCENT = 1.0
IDLE_SECONDS = 10
LOCAL_ROUNDS = 15
LINK_LOADS = 5
# The round trips of a first visit that no page avoids: its document's, then its files'.
UNAVOIDABLE_ROUND_TRIPS = 2
# Each link as the DevTools protocol emulates it: its latency is added to each request, its
# throughputs are in bytes a second.
LINKS = {
    "400 ms, 50 KB/s": {"latency": 400, "downloadThroughput": 50_000, "uploadThroughput": 50_000},
    "Slow 4G (150 ms, 1.6 Mbps)": {"latency": 150, "downloadThroughput": 1_600_000 / 8,
                                   "uploadThroughput": 750_000 / 8},
}
UNTHROTTLED = {"latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
# The files that only installing the page and keeping it offline need, which are not the first
# picture's.
NOT_FOR_THE_FIRST_PICTURE = (".png", ".webmanifest", "service-worker.js", "favicon.ico")

# The peer: a page of one file that fills the window with a canvas and puts a picture on it from
# its own script, the least a page that shows a picture does.
ONE_FILE_PAGE = b"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>canvas</title>
<style>html, body { height: 100%; margin: 0; overflow: hidden; background: #000; }
canvas { display: block; width: 100%; height: 100%; }</style></head>
<body><canvas></canvas>
<script>
  const canvas = document.querySelector("canvas");
  canvas.width = Math.round(innerWidth * devicePixelRatio);
  canvas.height = Math.round(innerHeight * devicePixelRatio);
  const context = canvas.getContext("2d");
  const image = context.createImageData(canvas.width, canvas.height);
  for (let i = 3; i < image.data.length; i += 4) {
    image.data[i] = 255;
  }
  context.putImageData(image, 0, 0);
  performance.mark("pentrail-first-frame");
</script></body></html>
"""

FIRST_FRAME = "performance.getEntriesByName('pentrail-first-frame')"
# The page's document and the files it fetched by the first picture, each with the bytes of its
# body as the server sent it (compressed or not).
FETCHED_BY_FIRST_FRAME = f"""(() => {{
    const shown = {FIRST_FRAME}[0].startTime;
    return [performance.getEntriesByType("navigation")[0],
            ...performance.getEntriesByType("resource")]
        .filter((entry) => entry.startTime <= shown)
        .map((entry) => [new URL(entry.name).pathname, entry.encodedBodySize]);
}})()"""


def first_frame(page, address):
    """The time from the load of `address` to its first picture, in ms, and the files fetched
    by then with their bytes."""
    page.open(address)
    page.wait_for(f"{FIRST_FRAME}.length > 0", "a frame")
    return page.evaluate(f"{FIRST_FRAME}[0].startTime"), page.evaluate(FETCHED_BY_FIRST_FRAME)


def is_for_the_first_picture(path):
    return not path.endswith(NOT_FOR_THE_FIRST_PICTURE)


def spread(times):
    return (f"{statistics.median(times):,.0f} ms (fastest {min(times):,.0f},"
            f" slowest {max(times):,.0f})")


def local_rows(page, page_address, peer_address):
    """The page's first picture on this machine beside the one-file page's, loaded in turns."""
    pages, peers = [], []
    for _ in range(LOCAL_ROUNDS):
        pages.append(first_frame(page, page_address)[0])
        peers.append(first_frame(page, peer_address)[0])
    ratio = statistics.median(pages) / statistics.median(peers)
    return [(f"load to first picture here, median of {LOCAL_ROUNDS}", spread(pages),
             f"one-file canvas page {spread(peers)}", f"{ratio:.2f}", f"at most {LOCAL_GOAL_RATIO}")]


def link_rows(page, address, name, link):
    """The page's first picture over `link` beside that link's floor, and what the first picture
    fetched before it that it does not need."""
    page.page("Network.emulateNetworkConditions", offline=False, **link)
    loads = [first_frame(page, address) for _ in range(LINK_LOADS)]
    page.page("Network.emulateNetworkConditions", offline=False, **UNTHROTTLED)
    times = [time for time, _ in loads]
    fetched = loads[-1][1]
    needed = sum(size for path, size in fetched if is_for_the_first_picture(path))
    floor = UNAVOIDABLE_ROUND_TRIPS * link["latency"] + 1000 * needed / link["downloadThroughput"]
    ratio = statistics.median(times) / floor
    rows = [(f"load to first picture on {name}", spread(times),
             f"floor {floor:,.0f} ms ({needed:,} bytes sent, {UNAVOIDABLE_ROUND_TRIPS} round trips)",
             f"{ratio:.2f}", f"at most {LINK_GOAL_RATIO}")]
    early = [path for path, _ in fetched if not is_for_the_first_picture(path)]
    if early:
        rows.append(("  fetched before it, not needed by it", ", ".join(early), "", "", "none"))
    return rows


def main():
    folder = sys.argv[1]
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in sorted(os.listdir(folder))
             if not name.endswith((".br", ".gz"))}
    with tempfile.TemporaryDirectory(prefix="pentrail-canvas-") as peer_folder:
        with open(os.path.join(peer_folder, "index.html"), "wb") as file:
            file.write(ONE_FILE_PAGE)
        with browser.PageServer(folder) as server, browser.PageServer(peer_folder) as peer, \
                browser.Browser() as page:
            page.page("Network.enable")
            page.page("Network.setCacheDisabled", cacheDisabled=True)
            page.page("Network.setBypassServiceWorker", bypass=True)
            rows = local_rows(page, server.address, peer.address)
            for name, link in LINKS.items():
                rows += link_rows(page, server.address, name, link)
            idle = 100 * page.busy_share(IDLE_SECONDS)
    rows = [
        ("page files (" + ", ".join(f"{name} {size}" for name, size in sizes.items()) + ")",
         f"{sum(sizes.values()):,} bytes", "", "", f"under {SIZE_GOAL_BYTES:,} bytes"),
        *rows,
        (f"main thread busy while idle, {IDLE_SECONDS} s", f"{idle:.3f} %", "", "",
         f"under {IDLE_GOAL_PERCENT} %"),
    ]
    print()
    print("The page in headless Chromium, from its own server, as at a first visit")
    print(f"  {'figure':<40} {'pentrail':<36} {'peer or floor':<58} {'ratio':>5}  goal")
    for figure, value, peer_value, ratio, goal in rows:
        if len(figure) > 40:
            print(f"  {figure}")
            figure = ""
        print(f"  {figure:<40} {value:<36} {peer_value:<58} {ratio:>5}  {goal}")


if __name__ == "__main__":
    main()
