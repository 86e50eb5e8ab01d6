"""Headless Chromium driven through the DevTools protocol on the pipe it
offers on descriptors 3 and 4 (messages of JSON, each ended by a zero byte),
and the page server started the way ./play --web starts it."""
import json
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "src", "web", "serve.py")


def find_browser():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def missing_page_tools():
    """Why the page's pictures cannot be looked at here, or None."""
    if not find_browser():
        return "Chromium is not installed"
    try:
        import PIL  # noqa: F401
    except ImportError:
        return "Pillow is not installed"
    return None


def site_to_measure(arguments):
    """The page folder a benchmark is given, or the project's own, built."""
    if arguments:
        return arguments[0]
    subprocess.run([os.path.join(ROOT, "scripts", "deps.sh"), "web", "test"], check=True)
    subprocess.run([os.path.join(ROOT, "scripts", "build_web.sh"), os.path.join(ROOT, "build-web")],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build-web", "site")


class PageServer:
    """src/web/serve.py on a free port of 127.0.0.1 (unless `arguments` name
    one), serving `folder`; its standard error goes to `stderr` if given."""

    def __init__(self, folder, arguments=(), stderr=None):
        self.process = subprocess.Popen([sys.executable, SERVE, folder, *arguments], stdout=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, stderr=stderr, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not found:
            self.close()
            raise RuntimeError(f"the server printed no address: {line!r}")
        self.address = found.group(0)
        self.origin = self.address.rstrip("/")
        self.port = int(self.origin.rsplit(":", 1)[1])
        self.first_line = line
        self.later_output = None  # what it printed after its first line, once closed

    def close(self):
        if self.process.stdout.closed:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.later_output = self.process.stdout.read()
        self.process.stdout.close()


class DevTools:
    def __init__(self, browser, work, width=1024, height=768, extra_flags=()):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def on_descriptors_3_and_4():
            # Copied out of the way first: either end may itself be 3 or 4.
            read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-quic",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-default-apps", "--disable-extensions", f"--window-size={width},{height}",
                 *extra_flags]
        # The sandbox cannot start as root; everyone else keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen(
            [browser, *flags, f"--user-data-dir={os.path.join(work, 'profile')}", "--remote-debugging-pipe",
             "about:blank"],
            pass_fds=(3, 4), preexec_fn=on_descriptors_3_and_4,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []  # every event the browser sent: (method, params)

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if "method" in reply:
                self.events.append((reply["method"], reply.get("params", {})))
                continue
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def open_page(self):
        """A new tab on about:blank, its session, with the page's console,
        network and performance events reported."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Runtime", "Network", "Page", "Log", "Performance"):
            self.call(f"{domain}.enable", session)
        return Tab(self, session, target)

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


class Tab:
    def __init__(self, tools, session, target):
        self.tools, self.session, self.target = tools, session, target

    def call(self, method, **params):
        return self.tools.call(method, self.session, **params)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", "an exception"))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, step=0.01):
        """The expression's value once it is truthy, or None after `timeout` seconds."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > end:
                return None
            time.sleep(step)

    def navigate(self, url, timeout=30):
        self.call("Page.navigate", url=url)
        # The tab starts on about:blank, which is already complete; the page
        # is there once its own report object is.
        return self.wait_for("document.readyState === 'complete' && typeof window.drowsmere === 'object'", timeout)

    def key(self, code, key, key_code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=key_code)

    def hold_key(self, code, key, key_code, repeats):
        """A key held down: its press, `repeats` repeats as the keyboard sends them, its release."""
        for number in range(repeats + 1):
            self.call("Input.dispatchKeyEvent", type="keyDown", code=code, key=key, windowsVirtualKeyCode=key_code,
                      autoRepeat=number > 0)
        self.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key, windowsVirtualKeyCode=key_code)

    def session_events(self, method):
        return [params for name, params in self.tools.events if name == method]

    def emulate_phone(self, width, height, scale=3):
        """The page as a phone shows it: a narrow mobile viewport and touch."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    def stop_emulating(self):
        self.call("Emulation.clearDeviceMetricsOverride")
        self.call("Emulation.setTouchEmulationEnabled", enabled=False)

    def centre_of(self, selector):
        """(x, y) of the middle of the first element `selector` finds, in CSS pixels."""
        return self.evaluate(f"(() => {{ const box = document.querySelector({selector!r}).getBoundingClientRect(); "
                             "return [box.left + box.width / 2, box.top + box.height / 2]; })()")

    def tap(self, x, y):
        """A finger down and up at (x, y)."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
