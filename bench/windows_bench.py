"""Benchmarks of the Windows program under Wine, on an X server of its own and in a Wine prefix of
its own: the time from its start to its first frame (the window showing the blank picture), the
processor time it takes while idle, its own and the Wine server's, and how fast it reads its keys
from a file and from a Windows pipe.

Every figure is printed with its goal; none is asserted. The programs are named by the
environment: PENTRAIL_WINDOWS (pentrail.exe, beside which are pentrail.com, the console program
that a console starts, and the tests' pipe feeder tests/windows_pipe.exe), and PENTRAIL and
CLOSE_WINDOW, which the end-to-end tests' modules need. The console's output is left unread:
Wine's console writes little to it.
"""

import os
import pty
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import virtual_display  # noqa: E402
from pictures import BLACK, differences  # noqa: E402

WINE = "/usr/bin/wine"
TITLE = "PENTRAIL"
STARTS = 5
IDLE_SECONDS = 10.0


def processor_seconds(pid):
    """The user and system time that process `pid` has taken so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_pid(prefix):
    """The Wine server of `prefix`, found by the prefix in its environment; None when none is."""
    found = subprocess.run(["pgrep", "-x", "wineserver"], capture_output=True, text=True)
    for pid in found.stdout.split():
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if f"WINEPREFIX={prefix}".encode() in environ.read().split(b"\0"):
                    return int(pid)
        except OSError:
            pass
    return None


# Keys to read: 20 million, then Q.
KEYS = b"dswa" * 5_000_000 + b"q"


def measure_reading(program, feeder, environment, folder):
    """Prints how fast the program takes its keys from a file and from a Windows pipe."""
    keys = os.path.join(folder, "keys")
    with open(keys, "wb") as file:
        file.write(KEYS)
    megabytes = len(KEYS) / 1e6
    for name, command, stdin in [
        ("a file", [WINE, program], keys),
        ("a Windows pipe", [WINE, feeder, "keys", "Z:" + program.replace("/", "\\")], os.devnull),
    ]:
        with open(stdin, "rb") as source:
            started = time.monotonic()
            subprocess.run(command, env=environment, cwd=folder, stdin=source,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            seconds = time.monotonic() - started
        print(f"keys from {name}: {megabytes / seconds:.1f} MB/s ({megabytes:.0f} MB in "
              f"{seconds:.2f} s, Wine's start included; goal: a pipe as fast as a file)")


def main():
    build = os.path.dirname(os.path.abspath(os.environ["PENTRAIL_WINDOWS"]))
    program = os.path.join(build, "pentrail.com")
    with virtual_display.VirtualDisplay() as display, tempfile.TemporaryDirectory() as folder:
        environment = {
            **harness.program_environment(),
            "DISPLAY": display.name,
            "HOME": folder,
            "WINEPREFIX": os.path.join(folder, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        subprocess.run(["wineboot", "-i"], env=environment, capture_output=True, check=True)
        starts = []
        for run in range(STARTS):
            # Started from a console: a terminal of its own.
            console, terminal = pty.openpty()
            started = time.monotonic()
            process = subprocess.Popen([WINE, program], env=environment, stdin=terminal,
                                       stdout=terminal, stderr=terminal, start_new_session=True)
            os.close(terminal)
            window = harness.wait_until(lambda: display.windows(TITLE, only_shown=True),
                                        "the window", 120)[0]
            display.move_pointer(1279, 1023)
            harness.wait_until(lambda: not differences(display.screenshot(window), set(), BLACK),
                               "the first frame", 120)
            starts.append(time.monotonic() - started)
            if run == STARTS - 1:
                measure_idle(process.pid, environment["WINEPREFIX"])
            display.close_window(window)
            status = process.wait(timeout=120)
            os.close(console)
            if status != 0:
                raise SystemExit("the program ended with a status other than 0")
        starts.sort()
        print(f"start to first frame under Wine: median {starts[len(starts) // 2] * 1000:.0f} ms, "
              f"best {starts[0] * 1000:.0f} ms of {STARTS} (the prefix made beforehand)")
        measure_reading(program, os.path.join(build, "tests", "windows_pipe.exe"), environment,
                        folder)
        subprocess.run(["wineserver", "-k"], env=environment, check=False)


def measure_idle(pid, prefix):
    server = wineserver_pid(prefix)
    time.sleep(1.0)
    program_before = processor_seconds(pid)
    server_before = processor_seconds(server) if server else 0.0
    time.sleep(IDLE_SECONDS)
    program_share = (processor_seconds(pid) - program_before) / IDLE_SECONDS * 100
    server_share = ((processor_seconds(server) - server_before) / IDLE_SECONDS * 100
                    if server else 0.0)
    print(f"idle: the program {program_share:.2f} % of a core, the Wine server "
          f"{server_share:.2f} % (goal: under 1 %)")


if __name__ == "__main__":
    main()
