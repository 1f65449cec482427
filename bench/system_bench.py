"""Benchmarks of the built program as a whole, in a window on an X server of their own (Xvfb): the
processor time it takes while idle, the window's key-to-present latency, what a burst of key
events waiting in the window costs (processor and wall time to draw them, peak memory, and how
long a SIGTERM takes to end the program with them waiting), the rate at which it
takes redirected keys from a file (each key of the key table alone, a random mix of them, keys it
ignores), each beside what `wc -l` does with the same file in the same rounds, and from a pipe,
beside what `cat` does with the same input, what it leaves of a file or a pipe after Q, and its
peak resident size.

Every figure is printed with its goal; none is asserted, so a slow figure never fails the run.
The run fails only when a benchmark cannot run or the program ends with a status other than 0.

The programs are named by the environment: PENTRAIL (the program), CLOSE_WINDOW (the end-to-end
tests' closing tool, which their display module needs), TYPE_KEYS (their tool that types a burst
of keys) and LATENCY (the window latency program,
which may not be built yet).
"""

import dataclasses
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import virtual_display  # noqa: E402
from pictures import BLACK, differences  # noqa: E402

TITLE = "PENTRAIL"
MIB = 1 << 20
TIME = "/usr/bin/time"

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


# Redirected input -----------------------------------------------------------------------------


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


def bench_burst_drawn(display, report, count):
    with harness.TerminalRun(display=display.name) as run:
        pid, window = start_with_keys_waiting(display, run, count)
        used_before, at_start = processor_seconds(pid), time.monotonic()
        os.kill(pid, signal.SIGCONT)
        harness.wait_for_no_differences(
            lambda: differences(display.screenshot(window), burst_dots(count), BLACK),
            f"the picture of {count} keys",
            timeout=BURST_DEADLINE_SECONDS,
        )
        used, wall = processor_seconds(pid) - used_before, time.monotonic() - at_start
        peak = peak_resident_mib(pid)
        run.terminal.press("q")
        report.note_status(f"{count} waiting keys drawn, ended by Q", run.exit_status())
    print(f"  {count} keys drawn: {used:.2f} s processor time, {wall:.2f} s wall time")
    print(f"  peak resident size {peak:.1f} MiB")
    report.add(f"{count} waiting keys drawn", f"{used:.2f} s processor, {wall:.2f} s wall", "linear")
    report.add(f"{count} waiting keys, peak memory", f"{peak:.1f} MiB", "bounded")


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
    section("A burst of keys typed while the program is stopped, then drawn or ended by SIGTERM")
    for count in BURST_SIZES:
        bench_burst_drawn(display, report, count)
        display.wait_until_no_window(TITLE)
        bench_burst_signal(display, report, count)
        display.wait_until_no_window(TITLE)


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
        bench_idle(display, report)
        display.wait_until_no_window(TITLE)
        bench_latency(display, report)
        display.wait_until_no_window(TITLE)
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
