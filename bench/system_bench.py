"""Benchmarks of the built program as a whole, in a window on an X server of their own (Xvfb): the
time from its start to its window mapped, beside xterm's, the processor time it takes while idle,
the window's key-to-present latency, the window's peak memory on X11 beside a plain xterm's and on
Wayland (weston, its X11 back end) beside the window's on X11, what a burst of key events waiting
in the window costs (processor and wall time to draw them, peak memory and the reads of its
connection, each beside xterm's for the same burst, and how long a SIGTERM takes to end the
program with them waiting), the rate at which it takes redirected keys from a file (each key of
the key table alone, a random mix of them, keys it ignores), each beside what `wc -l` does with
the same file in the same rounds, and from a pipe, beside what `cat` does with the same input,
what it leaves of a file or a pipe after Q, and its peak resident size.

Every figure is printed with its goal; none is asserted, so a slow figure never fails the run.
The run fails only when a benchmark cannot run or the program ends with a status other than 0.

The programs are named by the environment: PENTRAIL (the program), CLOSE_WINDOW (the end-to-end
tests' closing tool, which their display module needs), TYPE_KEYS (their tool that types a burst
of keys), LATENCY (the window latency program) and WINDOW_START (the tool that times a start
to the window mapped), which may not be built yet.
"""

import collections
import dataclasses
import os
import random
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import virtual_display  # noqa: E402
import wayland  # noqa: E402
from pictures import BLACK, PALETTE, RED, differences  # noqa: E402

TITLE = "PENTRAIL"
MIB = 1 << 20
TIME = "/usr/bin/time"
XTERM = "/usr/bin/xterm"
STRACE = "/usr/bin/strace"
# The title of the xterm that a burst is typed into, beside the program's.
XTERM_TITLE = "XTERM-BURST"

# The start-up's rounds: in each, the program, xterm and a bare Xlib window start one after
# another, so that a load on the machine weighs on all alike.
START_ROUNDS = 9
START_GOAL = "at most 0.5 x xterm"

IDLE_SECONDS = 10.0
# Time for the program to settle after its window is shown, before the idle time is measured.
SETTLE_SECONDS = 1.0
IDLE_GOAL_PERCENT = 1.0
LATENCY_GOAL_MS = 1.0
KEY_GOAL_KEYS_PER_SECOND = 50e6
IGNORED_GOAL_KEYS_PER_SECOND = 100e6
PIPE_GOAL_KEYS_PER_SECOND = 10e6

FILE_SIZE = 64 * MIB
# The program and its peer take turns on each file this many times; the medians are compared.
FILE_ROUNDS = 5
PIPE_PREFIX_SIZE = 8 * MIB
# The pipe gets the whole file too when the prefix shows that it would take no longer than this.
WHOLE_PIPE_BUDGET_SECONDS = 30.0
RUN_DEADLINE_SECONDS = 120.0
SEED = 20240601

# The keys of the key table, each as it stands there, but Q, which would end the program.
TABLE_KEYS = b" WSAD0123456789YUIOP"
# The same keys in both cases: what the random mix is drawn from.
KEYS = TABLE_KEYS + b"wsadyuiop"
# Every byte that is no key of the key table in either case.
IGNORED = bytes(byte for byte in range(256) if bytes([byte]).upper() not in TABLE_KEYS + b"Q")
TINY_INPUT = b"wasd"

# The numbers of key presses, each with its release, typed while the program is stopped.
BURST_SIZES = (5_000, 20_000, 80_000)
BURST_DEADLINE_SECONDS = 900.0
# The signal comes a moment after the program continues, when it is taking the waiting keys.
SIGNAL_AFTER_CONTINUE_SECONDS = 0.05
END_POLL_SECONDS = 0.002


def keys_per_second(count, seconds):
    return count / seconds if seconds > 0 else float("inf")


def millions(rate):
    return f"{rate / 1e6:.2f} M"


@dataclasses.dataclass
class Row:
    figure: str
    value: str
    goal: str


class Report:
    """The figures for the final table, and the exit status of every run of the program."""

    def __init__(self):
        self.rows = []
        self.statuses = []

    def add(self, figure, value, goal):
        self.rows.append(Row(figure, value, goal))

    def note_status(self, run, status):
        """Records the program's exit status for `run`; None means it was killed at the deadline."""
        self.statuses.append((run, status))
        shown = "killed at the deadline" if status is None else str(status)
        print(f"  {run}: exit status {shown}")

    def bad_statuses(self):
        return [(run, status) for run, status in self.statuses if status not in (0, None)]

    def print_table(self):
        rows = [Row("figure", "value", "goal"), *self.rows]
        widths = [max(len(getattr(row, field)) for row in rows) for field in ("figure", "value")]
        print()
        for index, row in enumerate(rows):
            print(f"{row.figure:<{widths[0]}}  {row.value:<{widths[1]}}  {row.goal}")
            if index == 0:
                print(f"{'-' * widths[0]}  {'-' * widths[1]}  {'-' * 30}")


def section(title):
    print(f"\n== {title}")


# Measured runs --------------------------------------------------------------------------------


@dataclasses.dataclass
class Measured:
    seconds: float
    # The exit status; None when the run was killed at the deadline.
    status: int | None
    # The largest resident size of the process and of every descendant it waited for, in KiB; 0
    # when it was killed before it could be told.
    peak_resident_kib: int
    output: bytes


def measure(argv, environment, stdin=subprocess.DEVNULL, stdout=None):
    """Runs `argv` in a session of its own, so without a controlling terminal, and times it from
    its start to its end. Its output is captured unless `stdout` is given. It is killed, with
    every process it started, when it has not ended after the deadline.

    GNU time starts it and reports its peak resident size: the resource usage of a child of this
    process would count the pages of this process, big with the inputs it made, that the child
    shared before it executed the program."""
    with tempfile.TemporaryFile() as captured, tempfile.NamedTemporaryFile("r") as peak:
        started = time.monotonic()
        process = subprocess.Popen(
            [TIME, "--format=%M", f"--output={peak.name}", *argv],
            stdin=stdin,
            stdout=captured if stdout is None else stdout,
            stderr=subprocess.STDOUT,
            env=environment,
            start_new_session=True,
        )
        expired = threading.Event()

        def kill_at_deadline():
            expired.set()
            os.killpg(process.pid, signal.SIGKILL)

        timer = threading.Timer(RUN_DEADLINE_SECONDS, kill_at_deadline)
        timer.start()
        try:
            process.wait()
        finally:
            timer.cancel()
        seconds = time.monotonic() - started
        captured.seek(0)
        status = None if expired.is_set() and process.returncode < 0 else process.returncode
        # The last line holds the figure; a line before it may tell of a signal.
        report = peak.read().split()
        return Measured(seconds, status, int(report[-1]) if report else 0, captured.read())


def print_unexpected_output(measured):
    """The program writes nothing while it has a window; anything else is shown."""
    if measured.output:
        print(f"  the program wrote, instead of showing a window: {measured.output[:200]!r}")


# Idle -----------------------------------------------------------------------------------------


def processor_seconds(pid):
    """The user and system time the process has used so far, all its threads together."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    # After the command name come the state (field 3) and so on; utime and stime are fields 14, 15.
    utime, stime = int(fields[11]), int(fields[12])
    return (utime + stime) / os.sysconf("SC_CLK_TCK")


def bench_idle(display, report):
    section(f"Idle: the program in a tmux terminal, its window shown, {IDLE_SECONDS:g} s no key")
    with harness.TerminalRun(display=display.name) as run:
        run.start()
        pid = run.program_pid()
        display.wait_for_window(TITLE)
        time.sleep(SETTLE_SECONDS)
        used_before, at_start = processor_seconds(pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        used_after, at_end = processor_seconds(pid), time.monotonic()
        run.terminal.press("q")
        report.note_status("idle in the window, ended by Q", run.exit_status())
    share = 100 * (used_after - used_before) / (at_end - at_start)
    resolution = 100 / os.sysconf("SC_CLK_TCK") / (at_end - at_start)
    print(f"  processor time used: {used_after - used_before:.2f} s in {at_end - at_start:.2f} s")
    print(f"  {share:.2f} % of one core (resolution {resolution:.2f} %)")
    report.add(
        f"idle, {IDLE_SECONDS:g} s in the window",
        f"{share:.2f} % of a core",
        f"under {IDLE_GOAL_PERCENT:g} %",
    )


# Latency --------------------------------------------------------------------------------------


def bench_latency(display, report):
    section("Latency: the window host's key event to its frame presented")
    path = os.environ.get("LATENCY", "")
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        print(f"  LATENCY={path!r} does not name a built program yet: not measured")
        report.add("window latency, median", "not measured", f"under {LATENCY_GOAL_MS:g} ms")
        return
    environment = {**harness.program_environment(), "DISPLAY": display.name}
    measured = measure([path], environment)
    text = measured.output.decode(errors="replace")
    for line in text.splitlines():
        print(f"  | {line}")
    report.note_status("window latency program", measured.status)
    median = re.search(r"median ([0-9.]+) ms", text)
    report.add(
        "window latency, median",
        f"{median.group(1)} ms" if median else "see its output",
        f"under {LATENCY_GOAL_MS:g} ms",
    )


# Start-up -------------------------------------------------------------------------------------


def window_start_tool():
    path = os.environ.get("WINDOW_START", "")
    return path if os.path.isfile(path) and os.access(path, os.X_OK) else None


def start_up_milliseconds(tool, command, environment):
    """The time from starting `command` to its first window mapped, as the start-up tool
    measured it; None when it mapped none."""
    done = subprocess.run(
        [tool, *command], env=environment, capture_output=True, text=True, timeout=60
    )
    return float(done.stdout) if done.returncode == 0 else None


def bench_start_up(display, report):
    section(
        f"Start-up: from exec to the window mapped, {START_ROUNDS} rounds, each program in turn"
    )
    tool = window_start_tool()
    if not tool:
        print(f"  WINDOW_START={os.environ.get('WINDOW_START', '')!r} names no built tool yet")
        report.add("start-up, exec to window mapped", "not measured", START_GOAL)
        return
    environment = {**harness.program_environment(), "DISPLAY": display.name}
    programs = {
        "pentrail": [harness.BINARY],
        "xterm": [XTERM],
        "a bare Xlib window": [tool, "--bare"],
    }
    times = {name: [] for name in programs}
    for _ in range(START_ROUNDS):
        for name, command in programs.items():
            times[name].append(start_up_milliseconds(tool, command, environment))
    medians = {
        name: statistics.median(values) if None not in values else None
        for name, values in times.items()
    }
    for name, median in medians.items():
        shown_median = f"{median:.1f} ms" if median is not None else "no window mapped"
        print(f"  {name}: median {shown_median}")
    pentrail, xterm = medians["pentrail"], medians["xterm"]
    if pentrail is None or xterm is None:
        report.add("start-up, exec to window mapped", "not measured", START_GOAL)
        return
    ratio = pentrail / xterm
    print(f"  pentrail / xterm: {ratio:.2f}")
    report.add(
        "start-up, exec to window mapped",
        f"{pentrail:.1f} ms, xterm {xterm:.1f} ms: {ratio:.2f} x",
        START_GOAL,
    )


# Redirected input -----------------------------------------------------------------------------


# Peak memory of the window --------------------------------------------------------------------

MEMORY_ROUNDS = 3
# Time for a window to settle after it is shown, before its peak resident size is read.
MEMORY_SETTLE_SECONDS = 0.5
XTERM_TITLE = "XTERM PEER"
X11_MEMORY_GOAL = 1.6
WAYLAND_MEMORY_GOAL = 1.3


def xterm_peak_mib(display):
    """The peak resident size of a plain xterm, its window shown: the peer of the window."""
    xterm = display.start_client(["xterm", "-T", XTERM_TITLE, "-e", "sleep", "60"])
    try:
        display.wait_for_window(XTERM_TITLE)
        time.sleep(MEMORY_SETTLE_SECONDS)
        return peak_resident_mib(xterm.pid)
    finally:
        xterm.kill()
        xterm.wait()
        display.wait_until_no_window(XTERM_TITLE)


def largest_mappings(pid, count=5):
    """The `count` files (or kinds of memory) mapped into `pid` that are most resident, in MiB."""
    resident = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if re.match(r"[0-9a-f]+-[0-9a-f]+$", fields[0]):
                name = os.path.basename(fields[5]) if len(fields) > 5 else "[anonymous]"
            elif fields[0] == "Rss:":
                resident[name] += int(fields[1]) / 1024
    return resident.most_common(count)


def x11_window_peak_mib(display):
    """The program's peak resident size, its window on the X server turned red by its key."""
    with harness.TerminalRun(display=display.name) as run:
        run.start()
        pid = run.program_pid()
        window = display.wait_for_window(TITLE)
        display.press(window, "4")
        harness.wait_for_no_differences(
            lambda: differences(display.screenshot(window), set(), RED), "the red picture"
        )
        time.sleep(MEMORY_SETTLE_SECONDS)
        peak = peak_resident_mib(pid)
        run.terminal.press("q")
        status = run.exit_status()
    display.wait_until_no_window(TITLE)
    return peak, status


def wayland_window_peak_mib(display, weston):
    """The program's peak resident size, its window on weston (its X11 back end on `display`)
    turned red by its key, which is typed until the window has the keyboard's focus; and the
    largest parts of it."""
    # The focus moves onto weston's output before the program starts: the xterm and the window
    # on X11 of the round took it.
    output = wayland.focused_output(display)
    with harness.TerminalRun(weston.command()) as run:
        run.start()
        pid = run.program_pid()

        def turned_red():
            display.press(output, "4")
            return wayland.region_of(display.screenshot(output), PALETTE[RED])

        # The window takes the keyboard some time after it shows, longer on a loaded machine.
        harness.wait_until(
            turned_red, "the program's red window on weston", timeout=6 * harness.DEADLINE
        )
        time.sleep(MEMORY_SETTLE_SECONDS)
        peak, largest = peak_resident_mib(pid), largest_mappings(pid)
        run.terminal.press("q")
        status = run.exit_status()
    return peak, largest, status


def bench_memory(display, report):
    section(f"Peak memory of the window beside xterm's, {MEMORY_ROUNDS} rounds, interleaved")
    xterm, x11, on_wayland = [], [], []
    with wayland.Weston(
        ["--backend=x11-backend.so", "--use-pixman", f"--width={wayland.OUTPUT_WIDTH}",
         f"--height={wayland.OUTPUT_HEIGHT}"],
        {"DISPLAY": display.name},
    ) as weston:
        for _ in range(MEMORY_ROUNDS):
            xterm.append(xterm_peak_mib(display))
            peak, status = x11_window_peak_mib(display)
            x11.append(peak)
            report.note_status("window on X11, ended by Q", status)
            peak, largest, status = wayland_window_peak_mib(display, weston)
            on_wayland.append(peak)
            report.note_status("window on Wayland, ended by Q", status)
    for name, figures in [("xterm", xterm), ("window on X11", x11), ("window on Wayland", on_wayland)]:
        print(f"  {name}: " + ", ".join(f"{figure:.1f}" for figure in figures) + " MiB")
    print("  most resident in the window on Wayland: "
          + ", ".join(f"{name} {mib:.1f}" for name, mib in largest) + " MiB")
    x11_ratio = statistics.median(x11) / statistics.median(xterm)
    wayland_ratio = statistics.median(on_wayland) / statistics.median(x11)
    report.add(
        "peak memory, window on X11",
        f"{statistics.median(x11):.1f} MiB, xterm {statistics.median(xterm):.1f}: {x11_ratio:.2f} x",
        f"at most {X11_MEMORY_GOAL:g} x xterm's",
    )
    report.add(
        "peak memory, window on Wayland",
        f"{statistics.median(on_wayland):.1f} MiB, on X11 {statistics.median(x11):.1f}: {wayland_ratio:.2f} x",
        f"at most {WAYLAND_MEMORY_GOAL:g} x the window's on X11",
    )


# A burst of waiting keys ------------------------------------------------------------------------


def burst_keys(count):
    """`count` keys whose picture is done only with the last one: right and left over and over,
    two dots, then a step down to a third."""
    return "da" * ((count - 1) // 2) + "d" * ((count - 1) % 2) + "s"


def burst_dots(count):
    last_x = 160 + (count - 1) % 2
    return {(160, 100), (161, 100), (last_x, 101)}


def peak_resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        line = next(line for line in status if line.startswith("VmHWM:"))
    return int(line.split()[1]) / 1024


def start_with_keys_waiting(display, run, count):
    """Starts the program, and types `count` keys into its window while it is stopped; returns
    its process id, still stopped."""
    run.start()
    pid = run.program_pid()
    window = display.wait_for_window(TITLE)
    display.move_pointer(1279, 1023)
    harness.wait_for_no_differences(
        lambda: differences(display.screenshot(window), set(), BLACK), "the blank picture"
    )
    os.kill(pid, signal.SIGSTOP)
    display.type_burst(window, burst_keys(count))
    return pid, window


@dataclasses.dataclass
class BurstCost:
    processor_seconds: float
    wall_seconds: float
    peak_mib: float


def burst_cost(pid, is_done, what):
    """Continues the stopped process `pid`, waits until `is_done()`, and returns what the burst
    cost it."""
    used_before, at_start = processor_seconds(pid), time.monotonic()
    os.kill(pid, signal.SIGCONT)
    harness.wait_until(is_done, what, timeout=BURST_DEADLINE_SECONDS)
    used, wall = processor_seconds(pid) - used_before, time.monotonic() - at_start
    return BurstCost(used, wall, peak_resident_mib(pid))


class RecvmsgCount:
    """strace attached to every thread of the stopped process `pid`, counting its recvmsg calls
    and those of them that found nothing (EAGAIN) until it is left."""

    def __init__(self, pid):
        self.output = tempfile.NamedTemporaryFile("r")
        threads = [["-p", thread] for thread in os.listdir(f"/proc/{pid}/task")]
        self.strace = subprocess.Popen(
            [STRACE, "-c", "-e", "trace=recvmsg", "-o", self.output.name, *sum(threads, [])],
            stderr=subprocess.PIPE,
            text=True,
        )
        # strace tells of each thread it attached to.
        for _ in threads:
            self.strace.stderr.readline()

    def leave(self):
        """Detaches strace; returns the calls and the empty ones."""
        self.strace.send_signal(signal.SIGINT)
        self.strace.wait()
        summary = self.output.read()
        self.output.close()
        row = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(\d*)\s*recvmsg$", summary, re.M)
        return (int(row.group(1)), int(row.group(2) or 0)) if row else (0, 0)


def pentrail_burst(display, count, counts_recvmsg=False):
    """The program's burst of `count` keys: what it cost, or with `counts_recvmsg`, its recvmsg
    calls (in a run of their own, as strace slows it)."""
    with harness.TerminalRun(display=display.name) as run:
        pid, window = start_with_keys_waiting(display, run, count)
        counter = RecvmsgCount(pid) if counts_recvmsg else None
        cost = burst_cost(
            pid,
            lambda: not differences(display.screenshot(window), burst_dots(count), BLACK),
            f"the picture of {count} keys",
        )
        calls = counter.leave() if counter else None
        run.terminal.press("q")
        status = run.exit_status()
    return cost, calls, status


def xterm_burst(display, count, counts_recvmsg=False):
    """The same burst typed into xterm, whose shell reads it raw, unechoed, to its last byte."""
    with tempfile.TemporaryDirectory(prefix="pentrail-xterm-") as directory:
        ready, done = os.path.join(directory, "ready"), os.path.join(directory, "done")
        script = f'stty raw -echo && : >"$0" && head -c {count} >/dev/null && : >"$1"; sleep 600'
        xterm = subprocess.Popen(
            [XTERM, "-T", XTERM_TITLE, "-e", "/bin/sh", "-c", script, ready, done],
            env={**harness.program_environment(), "DISPLAY": display.name},
            stderr=subprocess.DEVNULL,
        )
        try:
            window = display.wait_for_window(XTERM_TITLE)
            harness.wait_until(lambda: os.path.exists(ready), "xterm's shell to read raw")
            os.kill(xterm.pid, signal.SIGSTOP)
            display.type_burst(window, burst_keys(count))
            counter = RecvmsgCount(xterm.pid) if counts_recvmsg else None
            cost = burst_cost(xterm.pid, lambda: os.path.exists(done), f"xterm's {count} keys")
            calls = counter.leave() if counter else None
        finally:
            xterm.terminate()
            xterm.wait()
    display.wait_until_no_window(XTERM_TITLE)
    return cost, calls


def ratio_of(value, peer):
    return f"{value / peer:.2f} x" if peer > 0 else "-"


def bench_burst_drawn(display, report, count):
    cost, _, status = pentrail_burst(display, count)
    report.note_status(f"{count} waiting keys drawn, ended by Q", status)
    display.wait_until_no_window(TITLE)
    peer, _ = xterm_burst(display, count)
    print(
        f"  {count} keys drawn: {cost.processor_seconds:.2f} s processor time,"
        f" {cost.wall_seconds:.2f} s wall time; xterm {peer.processor_seconds:.2f} s,"
        f" {peer.wall_seconds:.2f} s"
    )
    print(f"  peak resident size {cost.peak_mib:.1f} MiB; xterm {peer.peak_mib:.1f} MiB")
    processor_ratio = ratio_of(cost.processor_seconds, peer.processor_seconds)
    report.add(
        f"{count} waiting keys drawn",
        f"{cost.processor_seconds:.2f} s processor, {cost.wall_seconds:.2f} s wall"
        f" (xterm {peer.processor_seconds:.2f} s: {processor_ratio})",
        "linear, under xterm's",
    )
    memory_ratio = ratio_of(cost.peak_mib, peer.peak_mib)
    report.add(
        f"{count} waiting keys, peak memory",
        f"{cost.peak_mib:.1f} MiB (xterm {peer.peak_mib:.1f}: {memory_ratio})",
        "bounded, under xterm's",
    )


def bench_burst_reads(display, report, count):
    """How often the window and xterm read their connection for a burst that waits whole."""
    _, (calls, empty), status = pentrail_burst(display, count, counts_recvmsg=True)
    report.note_status(f"{count} waiting keys under strace, ended by Q", status)
    display.wait_until_no_window(TITLE)
    _, (peer_calls, peer_empty) = xterm_burst(display, count, counts_recvmsg=True)
    print(
        f"  {count} keys: {calls} recvmsg calls, {empty} of them empty (EAGAIN);"
        f" xterm {peer_calls}, {peer_empty} empty"
    )
    report.add(
        f"{count} waiting keys, recvmsg calls",
        f"{calls}, {empty} empty (xterm {peer_calls}, {peer_empty} empty:"
        f" {ratio_of(calls, peer_calls)})",
        "read as they come, not polled",
    )


def bench_burst_signal(display, report, count):
    with harness.TerminalRun(display=display.name) as run:
        pid, _ = start_with_keys_waiting(display, run, count)
        os.kill(pid, signal.SIGCONT)
        time.sleep(SIGNAL_AFTER_CONTINUE_SECONDS)
        signalled = time.monotonic()
        os.kill(pid, signal.SIGTERM)
        while not harness.is_gone(pid) and time.monotonic() < signalled + BURST_DEADLINE_SECONDS:
            time.sleep(END_POLL_SECONDS)
        ended = time.monotonic() - signalled
        report.note_status(f"{count} waiting keys, ended by SIGTERM", run.exit_status())
    print(f"  SIGTERM with {count} keys waiting: ended after {ended * 1000:.0f} ms")
    report.add(f"SIGTERM, {count} keys waiting", f"{ended * 1000:.0f} ms", "under 100 ms")


def bench_bursts(display, report):
    section(
        "A burst of keys typed while the program is stopped, then drawn or ended by SIGTERM;"
        " the same burst typed into a stopped xterm"
    )
    for count in BURST_SIZES:
        bench_burst_drawn(display, report, count)
        bench_burst_signal(display, report, count)
        display.wait_until_no_window(TITLE)
    bench_burst_reads(display, report, BURST_SIZES[-1])


def random_keys(size, seed, keys=KEYS):
    """`size` keys drawn from `keys`, each byte of a seeded random stream mapped onto one key."""
    table = bytes(keys[byte % len(keys)] for byte in range(256))
    return random.Random(seed).randbytes(size).translate(table)


def shown(key):
    """A key as the table of figures names it."""
    return "Space" if key == ord(" ") else chr(key)


def write_file(directory, name, content):
    path = os.path.join(directory, name)
    with open(path, "wb") as file:
        file.write(content)
    return path


class RedirectedInput:
    """The runs with standard input redirected from files of keys in a directory of their own."""

    def __init__(self, display, report, directory):
        self.report = report
        self.directory = directory
        self.environment = {**harness.program_environment(), "DISPLAY": display.name}
        keys = random_keys(FILE_SIZE, SEED)
        self.whole = write_file(directory, "keys", keys)
        self.prefix = write_file(directory, "keys-prefix", keys[:PIPE_PREFIX_SIZE])
        self.tiny = write_file(directory, "keys-tiny", TINY_INPUT)

    def from_file(self, path, what):
        with open(path, "rb") as keys:
            measured = measure([harness.BINARY], self.environment, stdin=keys)
        print_unexpected_output(measured)
        self.report.note_status(what, measured.status)
        return measured

    def from_pipe(self, path, what):
        command = ["/bin/sh", "-c", 'cat "$1" | "$0"', harness.BINARY, path]
        measured = measure(command, self.environment)
        print_unexpected_output(measured)
        self.report.note_status(what, measured.status)
        return measured

    def peer_seconds(self, command, path):
        """The time of a shell command line of a peer on the file `path`, named "$0"."""
        measured = measure(
            ["/bin/sh", "-c", command, path], self.environment, stdout=subprocess.DEVNULL
        )
        return measured.seconds

    def print_rate(self, label, measured, size):
        rate = keys_per_second(size, measured.seconds)
        if measured.status is None:
            print(f"  {label}: not ended after {measured.seconds:.1f} s, under {millions(rate)}/s")
        else:
            print(f"  {label}: {measured.seconds:.3f} s, {millions(rate)} keys/s")
        print(f"    peak resident size {measured.peak_resident_kib / 1024:.1f} MiB")
        return rate

    def bench_keys_from_file(self, label, path, goal):
        """Runs of the program on the file `path` in turn with `wc -l` reading the same file, the
        medians in one row with their ratio."""
        runs = []
        peer_seconds = []
        for _ in range(FILE_ROUNDS):
            runs.append(self.from_file(path, label))
            peer_seconds.append(self.peer_seconds('wc -l <"$0" >/dev/null', path))
        measured = sorted(runs, key=lambda run: run.seconds)[FILE_ROUNDS // 2]
        rate = self.print_rate(f"pentrail < file, {label} (median)", measured, FILE_SIZE)
        peer = keys_per_second(FILE_SIZE, sorted(peer_seconds)[FILE_ROUNDS // 2])
        print(f"    wc -l < file (median): {millions(peer)} bytes/s")
        self.report.add(
            f"{label}, {FILE_SIZE // MIB} MiB file",
            f"{millions(rate)}/s (wc -l {millions(peer)}/s: {rate / peer:.3f}x)",
            f"at least {millions(goal)}/s",
        )
        return max(runs, key=lambda run: run.peak_resident_kib)

    def bench_file(self):
        section(f"Redirected input from a file of {FILE_SIZE // MIB} MiB: pentrail < file")
        tiny = self.from_file(self.tiny, f"{len(TINY_INPUT)}-byte file")
        print(
            f"  start-up and end with a {len(TINY_INPUT)}-byte file: {tiny.seconds * 1000:.1f} ms,"
            f" peak resident size {tiny.peak_resident_kib / 1024:.1f} MiB"
        )
        runs = [self.bench_keys_from_file("random mix", self.whole, KEY_GOAL_KEYS_PER_SECOND)]
        ignored = write_file(self.directory, "ignored", random_keys(FILE_SIZE, SEED + 3, IGNORED))
        runs.append(
            self.bench_keys_from_file("ignored keys", ignored, IGNORED_GOAL_KEYS_PER_SECOND)
        )
        os.remove(ignored)
        for key in TABLE_KEYS:
            alone = write_file(self.directory, "alone", bytes([key]) * FILE_SIZE)
            runs.append(
                self.bench_keys_from_file(f"{shown(key)} alone", alone, KEY_GOAL_KEYS_PER_SECOND)
            )
            os.remove(alone)
        peak = max(runs, key=lambda run: run.peak_resident_kib).peak_resident_kib
        growth = (peak - tiny.peak_resident_kib) / 1024
        self.report.add(
            f"peak resident size, {FILE_SIZE // MIB} MiB files",
            f"{peak / 1024:.1f} MiB ({growth:+.1f} MiB)",
            f"as with a {len(TINY_INPUT)}-byte file ({tiny.peak_resident_kib / 1024:.1f} MiB)",
        )

    def bench_pipe(self):
        section("Redirected input from a pipe: cat file | pentrail")
        prefix = self.from_pipe(self.prefix, f"pipe, {PIPE_PREFIX_SIZE // MIB} MiB")
        rate = self.print_rate(f"{PIPE_PREFIX_SIZE // MIB} MiB prefix", prefix, PIPE_PREFIX_SIZE)
        size = PIPE_PREFIX_SIZE
        if prefix.status is not None and FILE_SIZE / rate <= WHOLE_PIPE_BUDGET_SECONDS:
            whole = self.from_pipe(self.whole, f"pipe, {FILE_SIZE // MIB} MiB")
            rate = self.print_rate(f"whole {FILE_SIZE // MIB} MiB file", whole, FILE_SIZE)
            size = FILE_SIZE
        else:
            print(
                f"  the whole {FILE_SIZE // MIB} MiB would take over"
                f" {WHOLE_PIPE_BUDGET_SECONDS:g} s at that rate: only the prefix is fed"
            )
        cat = self.peer_seconds('cat "$0" | cat >/dev/null', self.whole)
        print(
            f"  cat file | cat >/dev/null ({FILE_SIZE // MIB} MiB): {cat:.3f} s,"
            f" {millions(keys_per_second(FILE_SIZE, cat))} bytes/s"
        )
        under = "" if prefix.status is not None else "under "
        self.report.add(
            f"random mix from a pipe, {size // MIB} MiB",
            f"{under}{millions(rate)}/s (cat | cat {millions(keys_per_second(FILE_SIZE, cat))}/s)",
            f"at least {millions(PIPE_GOAL_KEYS_PER_SECOND)}/s",
        )

    def check_rest_after_q(self):
        section("The rest after Q: (pentrail; cat), with a q in the middle of a file or a pipe")
        rng = random.Random(SEED + 1)
        # A prefix that ends inside a block of any power-of-two size, and a rest longer than one.
        before = random_keys(MIB + 12345, SEED + 2)
        rest = rng.randbytes(MIB)
        path = write_file(self.directory, "keys-with-q", before + b"q" + rest)
        runs = [
            ("file offset after q", '("$0"; status=$?; cat; exit $status) <"$1"'),
            ("rest of a pipe after q", 'cat "$1" | ("$0"; status=$?; cat; exit $status)'),
        ]
        for figure, command in runs:
            measured = measure(["/bin/sh", "-c", command, harness.BINARY, path], self.environment)
            self.report.note_status(f"{figure}, then cat", measured.status)
            verdict = rest_verdict(measured.output, rest)
            print(f"  {figure}: {verdict}")
            self.report.add(figure, verdict, "ok: cat gives exactly the bytes after q")


def rest_verdict(output, rest):
    """"ok" when `output` is exactly `rest`, else what differs."""
    if output == rest:
        return "ok"
    if rest.endswith(output):
        return f"{len(rest) - len(output)} bytes after the q were taken by the program"
    if output.endswith(rest):
        return f"{len(output) - len(rest)} bytes before the rest were given back as well"
    common = os.path.commonprefix([output, rest])
    return (
        f"cat gave {len(output)} bytes, not the {len(rest)} after the q;"
        f" they differ from byte {len(common)}"
    )


# ----------------------------------------------------------------------------------------------


def main():
    report = Report()
    print(f"pentrail: {harness.BINARY}")
    with virtual_display.VirtualDisplay() as display:
        print(f"Xvfb display {display.name}, screen {virtual_display.SCREEN}")
        bench_start_up(display, report)
        bench_idle(display, report)
        display.wait_until_no_window(TITLE)
        bench_latency(display, report)
        display.wait_until_no_window(TITLE)
        bench_memory(display, report)
        bench_bursts(display, report)
        with tempfile.TemporaryDirectory(prefix="pentrail-bench-") as directory:
            redirected = RedirectedInput(display, report, directory)
            redirected.bench_file()
            redirected.check_rest_after_q()
            redirected.bench_pipe()
    report.add("idle hour, 10^8 passes", "printed above by pentrail_bench", "no growth")
    report.add("heap allocations per key", "printed above by pentrail_bench, per pass", "0")
    bad = report.bad_statuses()
    report.add(
        "exit statuses",
        "all 0" if not bad else ", ".join(f"{run}: {status}" for run, status in bad),
        "0",
    )
    report.print_table()
    if bad:
        print("\nthe program did not end with status 0: these figures are not of a working program")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
