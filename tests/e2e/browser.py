"""Debian's Chromium, headless, driven over its DevTools protocol on a pipe, and a web server of
the tests' own for the page: both started for a test and stopped with everything they started."""

import base64
import fcntl
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 20


def chromium_path():
    """Chromium from the CHROMIUM setting, else the one on PATH."""
    path = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if not path:
        raise RuntimeError("chromium is not installed: scripts/install-deps installs it")
    return path


class PageServer:
    """The page's own server (scripts/serve-web, as `make run-web` starts it) on `folder`; its log
    of requests goes to the file `log` where one is given."""

    def __init__(self, folder, log=subprocess.DEVNULL):
        script = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "serve-web")
        self._process = subprocess.Popen(
            [sys.executable, script, folder],
            stdout=subprocess.PIPE,
            stderr=log,
            text=True,
        )
        line = self._process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not match:
            self.close()
            raise RuntimeError(f"the page's server printed no address: {line!r}")
        self.address = match.group(0)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        self._process.terminate()
        self._process.wait()
        self._process.stdout.close()


class ProtocolError(RuntimeError):
    pass


class Browser:
    """A headless Chromium with one page, attached to over --remote-debugging-pipe; `arguments`
    are Chromium's own beside the harness's."""

    def __init__(self, width=1024, height=768, arguments=()):
        self._profile = tempfile.mkdtemp(prefix="pentrail-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def give_pipes():
            # The protocol's pipe is the browser's descriptors 3 (commands) and 4 (replies). Both
            # ends are first copied above 4 (closed at exec), as either may already be 3 or 4:
            # so that neither move overwrites the other end, and each lands as a new descriptor,
            # which stays open at exec (a move onto itself would keep it close-on-exec).
            ends = [fcntl.fcntl(end, fcntl.F_DUPFD_CLOEXEC, 5)
                    for end in (to_browser_read, from_browser_write)]
            for descriptor, end in enumerate(ends, start=3):
                os.dup2(end, descriptor)

        arguments = [
            chromium_path(),
            *arguments,
            "--headless",
            "--remote-debugging-pipe",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-renderer-backgrounding",
            "--disable-background-timer-throttling",
            f"--user-data-dir={self._profile}",
            f"--window-size={width},{height}",
            "about:blank",
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.append("--no-sandbox")
        self._process = subprocess.Popen(
            arguments,
            preexec_fn=give_pipes,
            close_fds=False,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        target = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self._session = self.call(
            "Target.attachToTarget", targetId=target["targetId"], flatten=True
        )["sessionId"]
        self.page("Page.enable")
        self.page("Runtime.enable")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        try:
            self.call("Browser.close")
        except (ProtocolError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self._profile, ignore_errors=True)

    def call(self, method, session=None, **params):
        """Sends a command and returns its result; events that come meanwhile are kept."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def page(self, method, **params):
        """A command to the page's session."""
        return self.call(method, session=self._session, **params)

    def _read_message(self, timeout=DEADLINE):
        while b"\0" not in self._buffer:
            if not select.select([self._from_browser], [], [], timeout)[0]:
                raise ProtocolError(f"the browser said nothing for {timeout:g} s")
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise ProtocolError("the browser went away")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def evaluate(self, expression, awaiting=False):
        """The value of a JavaScript expression in the page."""
        result = self.page(
            "Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=awaiting
        )
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def open(self, address):
        """Loads `address` afresh, even where only its fragment differs from the page's, and waits
        until its document has loaded."""
        self.page("Page.navigate", url="about:blank")
        self.page("Page.navigate", url=address)
        self.wait_for("document.readyState === 'complete'", "the page to load")

    def wait_for(self, expression, what, timeout=DEADLINE):
        """Waits until a JavaScript expression is true in the page."""
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.02)

    def wait_for_event(self, method, matches=lambda params: True, timeout=DEADLINE):
        """Takes the first event `method` whose parameters `matches`, waiting for it to come;
        events before it are dropped."""
        deadline = time.monotonic() + timeout
        while True:
            while self.events:
                event = self.events.pop(0)
                if event.get("method") == method and matches(event.get("params", {})):
                    return event
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"timed out waiting for {method}")
            try:
                self.events.append(self._read_message(left))
            except ProtocolError:
                raise AssertionError(f"timed out waiting for {method}") from None

    def key(self, code, key, text="", modifiers=0, kind="both"):
        """Presses and releases a key as the keyboard does: its position `code`, its `key` value
        and the `text` it types; `modifiers` as the protocol counts them (Alt 1, Ctrl 2, Shift 8).
        """
        params = {"code": code, "key": key, "modifiers": modifiers}
        if kind in ("both", "down"):
            self.page("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown",
                      text=text, **params)
        if kind in ("both", "up"):
            self.page("Input.dispatchKeyEvent", type="keyUp", **params)

    def busy_share(self, seconds):
        """The share of the next `seconds` that the page's main thread spends on the processor, as
        Chromium's performance metrics count it: its own processor time, which other processes'
        load does not stretch as it stretches its tasks' durations."""
        self.page("Performance.enable")

        def thread_seconds():
            metrics = self.page("Performance.getMetrics")["metrics"]
            return next(metric["value"] for metric in metrics if metric["name"] == "ThreadTime")

        start, started = thread_seconds(), time.monotonic()
        time.sleep(seconds)
        return (thread_seconds() - start) / (time.monotonic() - started)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def canvas_pixels(self, selector="canvas"):
        """The canvas's pixels: its width, its height and its RGBA bytes."""
        width, height, data = self.evaluate(
            f"""(() => {{
                const canvas = document.querySelector({json.dumps(selector)});
                const bytes = canvas.getContext("2d")
                    .getImageData(0, 0, canvas.width, canvas.height).data;
                let text = "";
                for (let i = 0; i < bytes.length; i += 0x8000) {{
                    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                }}
                return [canvas.width, canvas.height, btoa(text)];
            }})()"""
        )
        return width, height, base64.b64decode(data)
