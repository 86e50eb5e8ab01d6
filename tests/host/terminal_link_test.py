#!/usr/bin/env python3
"""The terminal front end over a slow link and a stalled one: a pty of our own
whose reader takes the program's output at a set rate, or stops taking it.

Through a throttled link the show must end on time (pictures are dropped, never
time) with the credits left on the main screen; with a reader that has
stalled, Ctrl+C and SIGTERM must still end the run at once, and give the
terminal back: its line settings as they were, the main screen, and no
picture after it.

Usage: terminal_link_test.py DROWSMERE ASSETS_DIR
"""
import csv
import fcntl
import os
import signal
import struct
import sys
import tempfile
import termios
import time

drowsmere, assets = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


class Pty:
    """The program on a pty of COLUMNS x ROWS; the test is its terminal."""

    def __init__(self, columns, rows, arguments):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.settings = termios.tcgetattr(self.slave)
        self.started = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
                           "COLORTERM": "truecolor"}
            os.execve(drowsmere, [drowsmere, "--terminal", "--dir", assets] + arguments, environment)
        fcntl.fcntl(self.master, fcntl.F_SETFL, os.O_NONBLOCK)
        self.output = bytearray()
        self.status = None
        self.ended = None

    def read(self, most):
        try:
            data = os.read(self.master, most)
        except (BlockingIOError, OSError):
            return 0
        self.output += data
        return len(data)

    def poll(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status, self.ended = os.waitstatus_to_exitcode(status), time.monotonic()
        return self.status is not None

    def run(self, seconds, rate=None):
        """Reads for `seconds` (at most `rate` bytes a second, None: as fast as
        it comes, 0: not at all) or until the program ends."""
        start, taken = time.monotonic(), 0
        while time.monotonic() - start < seconds and not self.poll():
            if rate == 0:
                time.sleep(0.005)
                continue
            allowed = 65536 if rate is None else int(rate * (time.monotonic() - start)) + 1024 - taken
            if allowed > 0:
                taken += self.read(min(allowed, 65536))
            time.sleep(0.002)

    def drain(self):
        while self.read(65536):
            pass

    def close(self):
        if not self.poll():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        os.close(self.slave)


def credits_time(key_at):
    """When the credits page appears on the virtual clock, from the frame export."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "frames")
        pid = os.fork()
        if pid == 0:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.execv(drowsmere, [drowsmere, "--frames", out, "--dir", assets, "--key-at", str(key_at)])
        os.waitpid(pid, 0)
        with open(os.path.join(out, "frames.csv")) as index:
            rows = [row for row in csv.DictReader(index)]
    return float(rows[-1]["time_ms"]) / 1000


def after_the_show(output):
    """What the program wrote once it had left the alternate screen."""
    at = output.rfind(b"\x1b[?1049l")
    return None if at < 0 else output[at:]


# --- a link of 100 KB/s: the show keeps its time ------------------------------
key_at = 4
expected_end = credits_time(key_at) + 20 / 18.2  # the credits stay 20 ticks
link = Pty(160, 50, ["--key-at", str(key_at)])
link.run(expected_end + 30, rate=100_000)
late = (link.ended or time.monotonic()) - link.started - expected_end
if link.status is None:
    fail("through a 100 KB/s link the show had not ended 30 s after its time")
elif late > 2.0:
    fail(f"through a 100 KB/s link the show ended {late:.2f} s late")
link.drain()
if link.status not in (None, 1):
    fail(f"exit status {link.status} through the slow link, not 1")
tail = after_the_show(bytes(link.output))
if tail is None:
    fail("the alternate screen was never left")
else:
    if b"Not bad for 7 hours work ;)" not in tail:
        fail("the credits are not the last thing on the screen")
    if b"\x1b[38;2;" in tail:
        fail("a picture was drawn after the terminal was given back")
if termios.tcgetattr(link.slave) != link.settings:
    fail("the line settings were not given back after the slow link's show")
link.close()

# --- a reader that stalls: Ctrl+C and SIGTERM act at once ----------------------
for name, stop, status in (("Ctrl+C", lambda p: os.write(p.master, b"\x03"), 130),
                           ("SIGTERM", lambda p: os.kill(p.pid, signal.SIGTERM), 143)):
    stalled = Pty(160, 50, [])
    stalled.run(1.5)            # the show is drawn...
    stalled.run(2.0, rate=0)    # ...until the terminal stops reading
    if stalled.poll():
        fail(f"{name}: the show ended by itself while the reader stalled (status {stalled.status})")
        stalled.close()
        continue
    asked = time.monotonic()
    stop(stalled)
    stalled.run(5.0, rate=0)
    if stalled.status is None:
        fail(f"{name} with a stalled reader: the program had not ended 5 s later")
    else:
        took = stalled.ended - asked
        if took > 0.5:
            fail(f"{name} with a stalled reader took {took:.2f} s to end the run")
        if stalled.status != status:
            fail(f"{name} with a stalled reader: exit status {stalled.status}, not {status}")
    # The line settings come back before anything is read.
    if termios.tcgetattr(stalled.slave) != stalled.settings:
        fail(f"{name} with a stalled reader: the line settings were not given back")
    stalled.drain()
    tail = after_the_show(bytes(stalled.output))
    if tail is None:
        fail(f"{name} with a stalled reader: the alternate screen was never left")
    elif b"\x1b[38;2;" in tail:
        fail(f"{name} with a stalled reader: a picture came after the terminal was given back")
    elif b"\x1b[?25h" not in tail and b"\x1b[?25h" not in bytes(stalled.output)[-64:]:
        fail(f"{name} with a stalled reader: the cursor was not shown again")
    stalled.close()

if failures:
    sys.exit(1)
print("terminal link test passed")
