#!/usr/bin/env python3
"""The web page's figures in headless Chromium, each beside its goal:
the first picture after the page's load event, the size of the .wasm and
the .js, how late each picture reaches the canvas against its retrace's
time (n / 70.086 s from the start), and the main thread's busy time while
the show plays (DevTools' performance metrics).
Usage: bench/web_page.py [SITE_DIR]   (RUNS=N for more runs, default 3;
PAGE=tour.html for the tour). Without SITE_DIR the page is built in build-web/."""
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from devtools import DevTools, PageServer, find_browser, site_to_measure  # noqa: E402

RUNS = int(os.environ.get("RUNS", "3"))
PAGE = os.environ.get("PAGE", "")


def check(name, value, limit, unit):
    verdict = "ok" if value <= limit else "OVER"
    print(f"  {name}: {value:.1f} {unit} (goal at most {limit} {unit}) {verdict}")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def metrics(tab):
    return {m["name"]: m["value"] for m in tab.call("Performance.getMetrics")["metrics"]}


def one_run(tools, server):
    tab = tools.open_page()
    try:
        if not tab.navigate(server.address + PAGE):
            raise RuntimeError("the page did not load")
        if not tab.wait_for("drowsmere.pictures.length > 0", 10):
            raise RuntimeError("no picture on the canvas")
        first = tab.evaluate(
            "drowsmere.firstPictureAt - performance.getEntriesByType('navigation')[0].loadEventStart")
        # The busy share over the show's playing part, the start-up left out.
        before, wall_before = metrics(tab), time.monotonic()
        if not tab.wait_for("drowsmere.ended", 180, step=0.25):
            raise RuntimeError("the show did not end")
        after, wall_after = metrics(tab), time.monotonic()
        busy = (after["TaskDuration"] - before["TaskDuration"]) / (wall_after - wall_before)
        if os.environ.get("VERBOSE"):
            print({k: round((after[k] - before[k]) / (wall_after - wall_before) * 100, 2)
                   for k in after if k.endswith("Duration")})
        # How late each picture is on the canvas against its retrace's time,
        # and the browser's own frame interval, measured the same way.
        late = tab.evaluate("drowsmere.pictures.map(([retrace, due, drawn]) => drawn - due)")
        frame = tab.evaluate("""new Promise(done => { const t = [];
            const step = now => { t.push(now); if (t.length < 61) requestAnimationFrame(step);
              else done((t[60] - t[0]) / 60); };
            requestAnimationFrame(step); })""")
        return first, busy, late, frame
    finally:
        tools.call("Target.closeTarget", targetId=tab.target)


def main():
    site = site_to_measure(sys.argv[1:])
    browser = find_browser()
    if not browser:
        print("Chromium is not installed (scripts/deps.sh test)")
        return 1
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in ("drowsmere.wasm", "drowsmere.js")}
    firsts, busies, lates, frames = [], [], [], []
    with tempfile.TemporaryDirectory() as work:
        server = PageServer(site)
        tools = DevTools(browser, work)
        try:
            for _ in range(RUNS):
                first, busy, late, frame = one_run(tools, server)
                firsts.append(first)
                busies.append(busy)
                lates.extend(late)
                frames.append(frame)
        finally:
            tools.close()
            server.close()
    frame_ms = statistics.median(frames)
    print(f"The page ({PAGE or 'index.html'}) over {RUNS} runs in headless Chromium:")
    print(f"  first picture after the load event, per run (ms): {' '.join(f'{f:.0f}' for f in firsts)}")
    check("slowest first picture", max(firsts), 500, "ms")
    total = sum(sizes.values())
    print(f"  drowsmere.wasm {sizes['drowsmere.wasm']:,} bytes, drowsmere.js {sizes['drowsmere.js']:,} bytes")
    check("together", total / 1000, 400, "KB")
    print(f"  pictures on the canvas late against their retrace ({len(lates)} pictures; "
          f"the browser draws every {frame_ms:.1f} ms):")
    check("median", statistics.median(lates), round(frame_ms, 1), "ms")
    check("99th percentile", percentile(lates, 0.99), round(frame_ms, 1), "ms")
    print(f"    earliest {min(lates):.1f} ms, latest {max(lates):.1f} ms")
    print(f"  main thread busy while the show plays, per run (%): {' '.join(f'{100 * b:.1f}' for b in busies)}")
    check("busiest run", 100 * max(busies), 10, "%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
