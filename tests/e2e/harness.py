"""Shared pieces of the end-to-end tests: the built program, deadlines, process state, runs
without a terminal, and runs in a real terminal (a tmux pane of a tmux server of its own).

The binary is named by the environment variable PENTRAIL. Every run gets an environment
without DISPLAY and WAYLAND_DISPLAY, so that the program finds no display, unless a run in a
terminal is given an X display of its own.
"""

import contextlib
import errno
import os
import re
import shlex
import signal
import subprocess
import tempfile
import termios
import time

POLL_INTERVAL = 0.05
DEADLINE = 10.0

PROMPT = "Hit any key to return to system"
# The run-time error report, the whole output byte for byte; its group is the address.
REPORT = re.compile(
    rb"\A\r\nIllegal function call in module PENTRAIL at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n\Z"
)
# The report as a whole row of the terminal's screen.
REPORT_ROW = re.compile(
    r"\AIllegal function call in module PENTRAIL at address [0-9A-F]{4}:[0-9A-F]{4}\Z"
)


def _binary_path():
    path = os.environ.get("PENTRAIL", "")
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise SystemExit(f"PENTRAIL={path!r} must name the built pentrail binary")
    return os.path.abspath(path)


BINARY = _binary_path()
BINARY_NAME = os.path.basename(BINARY)


def program_environment():
    """The environment of this process, without a display, outside any enclosing tmux and
    without COLORTERM, as a new user's terminal has it: the terminal itself tells its colours."""
    hidden = {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "COLORTERM"}
    return {name: value for name, value in os.environ.items() if name not in hidden}


def report_address(output):
    """The address of the report when `output` is exactly the report, else None."""
    match = REPORT.match(output)
    return match.group(1).decode() if match else None


# Deadlines ------------------------------------------------------------------------------------


def wait_until(condition, what, timeout=DEADLINE):
    """Calls `condition` every 50 ms until it returns a true value, and returns that value; fails
    the test when `timeout` seconds pass first."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def wait_for_no_differences(differences, what, timeout=DEADLINE):
    """Polls `differences()` until it finds none; fails with the last it found."""
    last = []

    def is_same():
        last[:] = differences()
        return not last

    try:
        wait_until(is_same, what, timeout)
    except AssertionError as error:
        raise AssertionError(f"{error}; still differs: {last}") from None


def holds_for(condition, duration):
    """Whether `condition` stays true, checked every 50 ms, for `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(POLL_INTERVAL)
    return bool(condition())


# Processes ------------------------------------------------------------------------------------


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name; None when there is no such process."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()
    except (FileNotFoundError, ProcessLookupError):
        return None


def _command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return None


def is_gone(pid):
    """Whether the process has ended (a zombie waiting to be reaped counts as ended)."""
    fields = _stat_fields(pid)
    return fields is None or fields[0] in ("Z", "X")


def is_asleep_waiting(pid):
    """Whether the process sleeps in a wait for input (poll, select or epoll) rather than runs."""
    fields = _stat_fields(pid)
    if fields is None or fields[0] != "S":
        return False
    try:
        with open(f"/proc/{pid}/wchan") as wchan:
            channel = wchan.read().strip()
    except OSError:
        return True
    # "0" means the kernel hides the wait channel: the sleeping state has to do.
    return channel == "0" or "poll" in channel or "select" in channel


def session_processes(session):
    """The ids of the processes, zombies included, in the given session."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(entry)
            if fields and fields[3] == str(session):
                found.append(int(entry))
    return found


def find_program(session):
    """The id of the program's process in the given session, or None."""
    for pid in session_processes(session):
        if _command_name(pid) == BINARY_NAME[:15]:
            return pid
    return None


# Runs without a terminal ----------------------------------------------------------------------


def run_without_terminal(stdin, stdout=subprocess.PIPE, redirections="", timeout=DEADLINE):
    """Runs the program in a session of its own, so with no controlling terminal, with the given
    standard input and output and then the shell `redirections`. Returns the completed process
    (standard output when `stdout` is a pipe, standard error always); fails the test when the
    program does not end within `timeout` seconds or leaves a process behind in its session."""
    command = ["/bin/sh", "-c", f'exec "$0" {redirections}', BINARY]
    process = subprocess.Popen(
        command,
        stdin=stdin,
        stdout=stdout,
        stderr=subprocess.PIPE,
        env=program_environment(),
        start_new_session=True,
    )
    try:
        output, errors = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise AssertionError(f"{BINARY_NAME} {redirections} did not end within {timeout:g} s")
    left = session_processes(process.pid)
    if left:
        raise AssertionError(f"{BINARY_NAME} {redirections} left processes behind: {left}")
    return subprocess.CompletedProcess(command, process.returncode, output, errors)


# Runs in a terminal ---------------------------------------------------------------------------


class Terminal:
    """A tmux server of its own with one pane, `width` by `height`, running `argv`: a real
    terminal, typed into with send-keys and seen through capture-pane, and all that is written to
    it kept in a file. The server's socket and that file are in a directory of its own, which goes
    with the server."""

    def __init__(self, argv, width=80, height=30):
        self._socket_directory = tempfile.TemporaryDirectory(prefix="pentrail-tmux-")
        self.width, self.height = width, height
        try:
            self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), *argv)
            self._output = os.path.join(self._socket_directory.name, "output")
            self._tmux("pipe-pane", "-O", f"cat >{shlex.quote(self._output)}")
            self.pane_pid = int(self._pane_format("#{pane_pid}"))
            self.pane_tty = self._pane_format("#{pane_tty}")
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        """Ends the tmux server, which hangs up the pane's terminal."""
        self._tmux("kill-server", check=False)
        self._socket_directory.cleanup()

    def _tmux(self, *arguments, check=True):
        socket = os.path.join(self._socket_directory.name, "socket")
        result = subprocess.run(
            ["tmux", "-S", socket, "-f", "/dev/null", *arguments],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            env=program_environment(),
        )
        if check and result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout

    def _pane_format(self, format_string):
        return self._tmux("display-message", "-p", format_string).strip()

    def screen(self):
        """The pane's visible lines, trailing blanks removed, one string a row."""
        rows = self._tmux("capture-pane", "-p").split("\n")[: self.height]
        return [row.rstrip() for row in rows] + [""] * (self.height - len(rows))

    def screen_with_colours(self):
        """The pane's visible lines in full, each with the SGR sequences that set its colours; a
        line ends after its last cell written since it was erased."""
        return self._tmux("capture-pane", "-e", "-N", "-p").split("\n")[: self.height]

    def output(self):
        """What has been written to the pane's terminal so far (since shortly after its start)."""
        try:
            with open(self._output, "rb") as output:
                return output.read()
        except FileNotFoundError:
            return b""

    def wait_for_screen(self, condition, what):
        """Polls the screen until `condition(rows)` holds; returns the rows then."""

        def rows_if_ready():
            rows = self.screen()
            return rows if condition(rows) else None

        return wait_until(rows_if_ready, what)

    def press(self, *keys):
        """Types keys by their tmux names (`Up`, `Enter`, `C-c`, `x`)."""
        self._tmux("send-keys", *keys)

    def type_text(self, text):
        """Types `text` character by character, each taken literally."""
        self._tmux("send-keys", "-l", text)

    def is_cursor_shown(self):
        return self._pane_format("#{cursor_flag}") == "1"

    def is_on_alternate_screen(self):
        return self._pane_format("#{alternate_on}") == "1"

    def resize(self, width, height):
        """Resizes the pane's window, as dragging a terminal window's corner does."""
        self._tmux("resize-window", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def local_modes(self):
        """The terminal's local modes (c_lflag), read from outside the pane."""
        fd = os.open(self.pane_tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)

    def hang_up(self):
        """Closes the pane, as closing a terminal window does: its terminal hangs up."""
        self._tmux("kill-pane")


# The shell that runs the program in the terminal. It fills the screen, saves the terminal's
# settings, leaves its process id in the file `shell` of its working directory, waits for the file
# `go` (giving up after about 10 s), runs the command, and then leaves in files of its working
# directory what a person at the terminal would see: the exit status (`status`, also shown on the
# screen), whether `stty -g` prints what it printed before (`modes`), and the next line typed
# (`typed`), which shows any bytes the program left unread. Its last wait ends when the terminal
# hangs up.
_SHELL_SCRIPT = """\
unset DISPLAY WAYLAND_DISPLAY
{display}
PENTRAIL={binary}
cd {work}
# The sanitizer build's reports, in files that the run's end reads.
export ASAN_OPTIONS="${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}log_path=$PWD/sanitizer"
export UBSAN_OPTIONS="${{UBSAN_OPTIONS:+$UBSAN_OPTIONS:}}log_path=$PWD/sanitizer"
i=1
while [ $i -le {rows} ]; do echo "{filler} line $i"; i=$((i + 1)); done
before=$(stty -g)
echo $$ >shell.new && mv shell.new shell
i=0
while [ ! -e go ]; do [ $i -lt 1000 ] || exit 1; i=$((i + 1)); sleep 0.01; done
{hangup_trap}
{command}
status=$?
trap - HUP
echo "$status" >status.new && mv status.new status
printf 'status=%s\\n' "$status"
after=$(stty -g)
if [ "$after" = "$before" ]; then modes=same; else modes="changed: $before -> $after"; fi
echo "$modes" >modes.new && mv modes.new modes
IFS= read -r line
printf '%s' "$line" >typed.new && mv typed.new typed
IFS= read -r ignored
"""
# A terminal larger than the program's 80 by 25 text screen, and a screen full of text before the
# run reaching past its 80 columns, to see that the program blanks the whole terminal.
_RUN_COLUMNS = 100
_RUN_ROWS = 30


def _filler(columns):
    return "text on the screen before the run ".ljust(columns - 10, ".")


def _open_for_writing(fifo):
    """A descriptor that writes to `fifo` once a reader has it open, else None."""
    try:
        return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    except OSError as error:
        if error.errno == errno.ENXIO:
            return None
        raise


def _read_text(path):
    try:
        with open(path) as file:
            return file.read().strip()
    except FileNotFoundError:
        return ""


class ShellRun:
    """The program started by a shell in a terminal `columns` by `rows`, as a person at the
    terminal starts it; the terminal itself is opened by `_open_terminal` of a subclass.

    `command` is the shell command line, in which "$PENTRAIL" names the binary and relative paths
    are in a fresh working directory (`path`). With `shell_survives_hangup` the shell ignores a
    hangup while the command runs, so that it still records how the program ended. With `display`
    (an X display name) the command runs with DISPLAY set to it.
    """

    def __init__(self, command, shell_survives_hangup, display, columns, rows):
        with contextlib.ExitStack() as resources:
            self._work = resources.enter_context(
                tempfile.TemporaryDirectory(prefix="pentrail-e2e-")
            )
            script = _SHELL_SCRIPT.format(
                binary=shlex.quote(BINARY),
                work=shlex.quote(self._work),
                display=f"export DISPLAY={shlex.quote(display)}" if display else "",
                hangup_trap="trap : HUP" if shell_survives_hangup else "",
                rows=rows,
                filler=_filler(columns),
                command=command,
            )
            self._open_terminal(["/bin/sh", "-c", script], columns, rows, resources)
            self._program_pid = None
            resources.callback(self._end_program_left_running)
            self._shell_pid = int(self._result("shell"))
            self._resources = resources.pop_all()

    def _open_terminal(self, argv, columns, rows, resources):
        """Opens a terminal `columns` by `rows` that runs `argv`, entering what it holds into
        `resources`."""
        raise NotImplementedError

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self._resources.close()

    def _end_program_left_running(self):
        """Kills the program when a failed test left it running."""
        if self._program_pid is not None and not is_gone(self._program_pid):
            os.kill(self._program_pid, signal.SIGKILL)

    def path(self, name):
        return os.path.join(self._work, name)

    def start(self):
        """Lets the shell run the command."""
        open(self.path("go"), "x").close()

    def start_writing_to(self, name):
        """Makes the FIFO `name` in the working directory, lets the shell run the command that reads
        it, and returns a descriptor that writes to it once the shell has opened it."""
        fifo = self.path(name)
        os.mkfifo(fifo)
        self.start()
        return wait_until(lambda: _open_for_writing(fifo), f"the shell to open the FIFO {name}")

    def program_pid(self):
        """Waits until the program runs; returns its process id, which is killed should a failed
        test leave it running."""
        pid = wait_until(lambda: find_program(self._shell_pid), "the program's process")
        self._program_pid = pid
        return pid

    def _result(self, name):
        path = self.path(name)
        return wait_until(lambda: _read_text(path), f"the shell to record {name}")

    def exit_status(self, crashed=False):
        """Waits for the program's end; returns its exit status as the shell saw it. Fails on a
        report of the sanitizer build, but for a run that `crashed` on purpose."""
        status = int(self._result("status"))
        if not crashed:
            reports = [name for name in os.listdir(self._work) if name.startswith("sanitizer.")]
            for name in reports:
                raise AssertionError(f"the sanitizers report:\n{_read_text(self.path(name))}")
        return status

    def modes_after(self):
        """'same' when `stty -g` printed the same before and after the run, else what changed."""
        return self._result("modes")

    def processes_left(self):
        """Once the shell has recorded the run, the processes in the terminal's session other
        than the shell that are still there a deadline later: whatever the program left behind.
        The `mv` that records the run may still be ending when its file appears."""
        self._result("modes")
        deadline = time.monotonic() + DEADLINE
        while True:
            left = [pid for pid in session_processes(self._shell_pid) if pid != self._shell_pid]
            if not left or time.monotonic() >= deadline:
                return left
            time.sleep(POLL_INTERVAL)


class TerminalRun(ShellRun):
    """The program run by the shell in a tmux terminal (`terminal`), by default 100 by 30."""

    def __init__(
        self,
        command='"$PENTRAIL"',
        shell_survives_hangup=False,
        display=None,
        columns=_RUN_COLUMNS,
        rows=_RUN_ROWS,
    ):
        super().__init__(command, shell_survives_hangup, display, columns, rows)

    def _open_terminal(self, argv, columns, rows, resources):
        self.terminal = resources.enter_context(Terminal(argv, width=columns, height=rows))
        last_filler = f"line {rows}"
        self.terminal.wait_for_screen(
            lambda screen: any(row.endswith(last_filler) for row in screen),
            "the shell to fill the screen",
        )

    def wait_at_prompt(self):
        """Waits until the prompt is on the screen and the program sleeps waiting for a key;
        returns the program's process id."""
        self.terminal.wait_for_screen(
            lambda rows: any(PROMPT in row for row in rows), "the prompt on the screen"
        )
        pid = self.program_pid()

        def is_waiting_for_key():
            if is_gone(pid):
                raise AssertionError("the program ended at the prompt before any key was typed")
            return is_asleep_waiting(pid)

        wait_until(is_waiting_for_key, "the program to wait for a key")
        return pid

    def line_typed_after(self, text):
        """Types `text` and Enter to the shell after the program's end; returns the line the shell
        read, as bytes, so with whatever the program left in the terminal's input before it."""
        self.terminal.type_text(text)
        self.terminal.press("Enter")
        path = self.path("typed")
        wait_until(lambda: os.path.exists(path), "the shell to read a line")
        with open(path, "rb") as typed:
            return typed.read()
