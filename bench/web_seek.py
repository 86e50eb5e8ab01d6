#!/usr/bin/env python3
"""How long the paused page takes to seek, in headless Chromium: from the
key's event to the program's word that it stands at the retrace wanted,
the picture handed to the canvas. Going back has the run again from its
start with its keys (the further on, the longer); going on runs there.
Usage: bench/web_seek.py [SITE_DIR]   (TIMES=N seeks of each kind, default
15). Without SITE_DIR the page is built in build-web/."""
import os
import statistics
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from devtools import DevTools, PageServer, find_browser, site_to_measure  # noqa: E402

TIMES = int(os.environ.get("TIMES", "15"))
RETRACE_MS = 800 * 449 / 25_175

# One key pressed on the page and let go; its time until the show has settled.
SEEK = """(async (code) => {
  const start = performance.now();
  dispatchEvent(new KeyboardEvent('keydown', {code}));
  while (!drowsmere.settled) await new Promise((done) => setTimeout(done, 0));
  const took = performance.now() - start;
  dispatchEvent(new KeyboardEvent('keyup', {code}));
  return took;
})"""


def seeks(tab, code, times):
    took = [tab.evaluate(f"{SEEK}('{code}')") for _ in range(times)]
    return took, tab.evaluate("drowsmere.at")


def report(what, took, at, goal=None):
    line = f"  {what} (now at retrace {at}): median {statistics.median(took):.1f} ms, slowest {max(took):.1f} ms"
    if goal is not None:
        # Every step must be in time, not the usual one.
        line += f" (goal: the slowest at most {goal:.1f} ms) {'ok' if max(took) <= goal else 'OVER'}"
    print(line)


def main():
    site = site_to_measure(sys.argv[1:])
    browser = find_browser()
    if not browser:
        print("Chromium is not installed (scripts/deps.sh test)")
        return 1
    with tempfile.TemporaryDirectory() as work:
        server = PageServer(site)
        tools = DevTools(browser, work)
        try:
            tab = tools.open_page()
            if not tab.navigate(server.address) or not tab.wait_for("drowsmere.retrace >= 1180", 40, step=0.1):
                raise RuntimeError("the show did not reach its credits")
            tab.evaluate("dispatchEvent(new KeyboardEvent('keydown', {code: 'Pause'}))")
            if not tab.wait_for("drowsmere.settled", 2):
                raise RuntimeError("the paused show did not say where it stands")
            print(f"Seeking the paused show (paused at retrace {tab.evaluate('drowsmere.at')}, "
                  f"{TIMES} seeks of each kind) in headless Chromium:")
            took, at = seeks(tab, "ArrowLeft", TIMES)
            report("Left at the show's end", took, at, RETRACE_MS)
            took, at = seeks(tab, "PageUp", min(TIMES, at // 70 - 2))
            report("Page Up, back a second each, from the end", took, at)
            took, at = seeks(tab, "ArrowLeft", TIMES)
            report("Left where the beads move at every retrace", took, at, RETRACE_MS)
            took, at = seeks(tab, "Home", TIMES)
            report("Home", took, at)
            took, at = seeks(tab, "PageDown", TIMES)
            report("Page Down, on a second each", took, at)
            took, at = seeks(tab, "ArrowRight", TIMES)
            report("Right", took, at)
        finally:
            tools.close()
            server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
