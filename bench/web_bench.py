"""Benchmarks of the page in headless Chromium: the size of its files, the time from the page's
load to its first frame, and how busy its main thread is while it idles, each with its goal.
None is asserted; the run fails only when the page cannot be measured at all.

Usage: web_bench.py FOLDER, the folder that `make web` built.
"""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import browser  # noqa: E402

SIZE_GOAL_BYTES = 250_000
FIRST_FRAME_GOAL_MS = 100
IDLE_GOAL_PERCENT = 1.0
IDLE_SECONDS = 10
LOADS = 5


def first_frame_ms(page, address):
    page.open(address)
    page.wait_for("performance.getEntriesByName('pentrail-first-frame').length > 0", "a frame")
    return page.evaluate("performance.getEntriesByName('pentrail-first-frame')[0].startTime")


def main():
    folder = sys.argv[1]
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}
    with browser.PageServer(folder) as server, browser.Browser() as page:
        loads = [first_frame_ms(page, server.address) for _ in range(LOADS)]
        idle = 100 * page.busy_share(IDLE_SECONDS)
    rows = [
        ("page files (" + ", ".join(f"{name} {size}" for name, size in sizes.items()) + ")",
         f"{sum(sizes.values())} bytes", f"under {SIZE_GOAL_BYTES} bytes"),
        (f"load to first frame, median of {LOADS}",
         f"{statistics.median(loads):.1f} ms (fastest {min(loads):.1f}, slowest {max(loads):.1f})",
         f"under {FIRST_FRAME_GOAL_MS} ms"),
        (f"main thread busy while idle, {IDLE_SECONDS} s", f"{idle:.3f} %",
         f"under {IDLE_GOAL_PERCENT} %"),
    ]
    widths = [max(len(row[column]) for row in rows) for column in range(2)]
    for figure, value, goal in rows:
        print(f"{figure:<{widths[0]}}  {value:<{widths[1]}}  {goal}")


if __name__ == "__main__":
    main()
