#!/usr/bin/env python3
"""The web page in headless Chromium, served as ./play --web serves it,
against the frame export of the same programs: its pictures, its keys, the
credits and status at the end, a pause and a background tab, a picture of
one's own, a phone's narrow screen and its taps, a quiet console and no
request beyond its own folder.
Usage: web_page_test.py DROWSMERE ASSETS_DIR  (exit 77: skipped)
The page is the one built beside DROWSMERE, in web/site."""
import base64
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import DevTools, PageServer, find_browser, missing_page_tools  # noqa: E402

SKIP = 77
VERBOSE = bool(os.environ.get("VERBOSE"))
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


class Export:
    """A program's frame export: the picture of every retrace, as RGB bytes."""

    def __init__(self, command, folder, cwd):
        run = subprocess.run([*command, "--frames", folder], cwd=cwd, capture_output=True,
                             stdin=subprocess.DEVNULL, check=False)
        if run.returncode not in (0, 1):
            raise RuntimeError(f"{command[0]} ended with status {run.returncode}: {run.stderr}")
        with open(os.path.join(cwd, folder, "frames.csv")) as index:
            self.rows = [(int(row["retrace"]), os.path.join(cwd, folder, row["file"])) for row in csv.DictReader(index)]
        self.status = run.returncode

    def picture_at(self, retrace):
        """(width, height, RGB bytes) of what the monitor showed at `retrace`."""
        from PIL import Image
        shown = [path for number, path in self.rows if number <= retrace]
        if not shown:
            return None
        with Image.open(shown[-1]) as png:
            picture = png.convert("RGB")
            return picture.width, picture.height, picture.tobytes()

    def last_pictures(self):
        """The credits as they end the show: with the cursor lit and dark,
        as the blink stands when the show ends."""
        return [self.picture_at(retrace) for retrace, _ in self.rows[-2:]]


def canvas_picture(tab):
    """The picture on the page's canvas and the retrace it reports."""
    shown = tab.evaluate("drowsmere.pixels()")
    rgba = base64.b64decode(shown["rgba"])
    rgb = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
    return shown["retrace"], (shown["width"], shown["height"], rgb)


def check_same_as_export(tab, export, what):
    retrace, shown = canvas_picture(tab)
    if retrace is None:
        fail(f"{what}: no picture on the canvas")
        return None
    expected = export.picture_at(retrace)
    if VERBOSE:
        print(what, "at retrace", retrace, shown[:2])
    if expected is None or shown[:2] != expected[:2]:
        fail(f"{what}: the canvas shows {shown[:2]} at retrace {retrace}, the export {expected and expected[:2]}")
    elif shown[2] != expected[2]:
        differing = sum(1 for i in range(0, len(shown[2]), 3) if shown[2][i:i + 3] != expected[2][i:i + 3])
        fail(f"{what}: retrace {retrace} differs from the export's picture in {differing} pixels")
    return retrace


# The screen canvas holds the picture scaled by whole factors with the
# nearest pixel, in a 4:3 box centred in the area above the hints.
SCREEN_CHECK = """(() => {
  const screen = document.getElementById('screen');
  const shown = drowsmere.pixels();
  const source = Uint8Array.from(atob(shown.rgba), c => c.charCodeAt(0));
  const across = screen.width / shown.width, down = screen.height / shown.height;
  const copy = document.createElement('canvas');
  copy.width = screen.width;
  copy.height = screen.height;
  const reader = copy.getContext('2d', {willReadFrequently: true});
  reader.drawImage(screen, 0, 0);
  const scaled = reader.getImageData(0, 0, screen.width, screen.height).data;
  let wrong = 0;
  for (let y = 0; y < shown.height; y += 3)
    for (let x = 0; x < shown.width; x += 5)
      for (const [dx, dy] of [[0, 0], [across - 1, down - 1]]) {
        const at = ((y * down + dy) * screen.width + x * across + dx) * 4, from = (y * shown.width + x) * 4;
        for (let c = 0; c < 3; ++c) if (scaled[at + c] !== source[from + c]) { ++wrong; break; }
      }
  const box = screen.getBoundingClientRect(), area = document.getElementById('area').getBoundingClientRect();
  return {across, down, wrong, width: box.width, height: box.height,
          left: box.left - area.left, right: area.right - box.right,
          top: box.top - area.top, bottom: area.bottom - box.bottom};
})()"""


def check_screen(tab, what):
    screen = tab.evaluate(SCREEN_CHECK)
    if VERBOSE:
        print(what, screen)
    if screen["across"] != int(screen["across"]) or screen["down"] != int(screen["down"]):
        fail(f"{what}: the canvas scales the picture by {screen['across']} x {screen['down']}, not whole factors")
    if screen["wrong"]:
        fail(f"{what}: {screen['wrong']} scaled pixels differ from the picture's")
    if abs(screen["width"] / screen["height"] - 4 / 3) > 0.01:
        fail(f"{what}: the picture is {screen['width']} x {screen['height']}, not 4:3")
    if abs(screen["left"] - screen["right"]) > 1 or abs(screen["top"] - screen["bottom"]) > 1:
        fail(f"{what}: the picture is not centred: {screen}")


def wait_for_pictures(tab, count, timeout):
    return tab.wait_for(f"drowsmere.pictures.length >= {count}", timeout)


def check_show(tab, server, export):
    loaded = tab.navigate(server.address)
    if not loaded:
        fail("the show's page did not load")
        return
    if not wait_for_pictures(tab, 1, 1.0):
        fail("no picture on the canvas within 1 s of the page's load")
        return
    since_load = tab.evaluate(
        "drowsmere.firstPictureAt - performance.getEntriesByType('navigation')[0].loadEventStart")
    if since_load > 1000:
        fail(f"the first picture came {since_load:.0f} ms after the load event")
    check_same_as_export(tab, export, "the first picture")
    check_screen(tab, "the first picture")
    # The banner's beads are drawn from random numbers: a later picture shows
    # the same ones as the export only when every frame before it was the same.
    wait_for_pictures(tab, 12, 3.0)
    first = check_same_as_export(tab, export, "the banner")
    tab.key("KeyQ", "q", 81)
    if not tab.wait_for("drowsmere.ended", 10):
        fail(f"the show did not end after a key (at retrace {first})")
        return
    status = tab.evaluate("drowsmere.status")
    state = tab.evaluate("document.getElementById('state').textContent")
    if status != 1 or "ended (status 1)" not in state:
        fail(f"the show ended with status {status}, the page says {state!r}")
    retrace, shown = canvas_picture(tab)
    if shown not in export.last_pictures():
        fail(f"the page ends on retrace {retrace}, not on the export's last picture (the credits)")
    check_screen(tab, "the credits")


def wait_for_download(name):
    """(width, height, RGB bytes) of the PNG downloaded as `name`, or None if none comes."""
    for _ in range(100):
        if os.path.isfile(name):
            break
        time.sleep(0.05)
    if not os.path.isfile(name):
        return None
    from PIL import Image
    time.sleep(0.2)  # the download is renamed into place when complete
    with Image.open(name) as png:
        saved = png.convert("RGB")
        return saved.width, saved.height, saved.tobytes()


def check_page_keys(tab, tools, server, export, work):
    """F12 downloads the picture on the canvas; F11 and a double click
    switch full screen."""
    tab.navigate(server.address)
    wait_for_pictures(tab, 8, 3.0)
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    tab.key("Pause", "Pause", 19)
    time.sleep(0.1)
    retrace, shown = canvas_picture(tab)
    shown_hint = hint_over_picture(tab)
    if not shown_hint or not shown_hint.startswith("Paused at "):
        fail(f"while paused the hint over the picture is {shown_hint!r}")
    tab.key("F12", "F12", 123)
    name = os.path.join(downloads, f"drowsmere-{retrace:06d}.png")
    saved = wait_for_download(name)
    if saved is None:
        fail(f"F12 downloaded no drowsmere-{retrace:06d}.png: {os.listdir(downloads)}")
    elif saved != shown:
        # The hint over the picture was seen as it was taken.
        fail("the screenshot is not the picture on the canvas")
    tab.key("Pause", "Pause", 19)
    tab.key("F11", "F11", 122)
    if not tab.wait_for("document.fullscreenElement !== null", 2.0):
        fail("F11 did not switch to full screen")
    tab.key("F11", "F11", 122)
    if not tab.wait_for("document.fullscreenElement === null", 2.0):
        fail("F11 again did not leave full screen")
    check_screen(tab, "back from full screen")


# What a key does while paused, after the retrace and time.
PAUSED_ACT = " · F10, → or Step: one retrace on · ←: one back · PgUp PgDn: a second · Home: the start"


def check_pause(tab, server, export):
    tab.navigate(server.address)
    wait_for_pictures(tab, 8, 3.0)
    tab.key("Pause", "Pause", 19)
    time.sleep(0.1)  # a picture already on its way may still be drawn
    held = tab.evaluate("drowsmere.pictures.length")
    state = tab.evaluate("document.getElementById('state').textContent")
    time.sleep(0.7)
    if tab.evaluate("drowsmere.pictures.length") != held:
        fail("pictures were drawn while the show was paused")
    if not state.startswith("paused at retrace "):
        fail(f"the page says {state!r} while paused")
    if hint_line(tab)[1] != PAUSED_ACT:
        fail(f"while paused the page says {hint_line(tab)!r}")
    check_steps(tab, export, [lambda: tab.key("F10", "F10", 121)] * 8, "F10")
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for(f"drowsmere.pictures.length > {held}", 2.0):
        fail("the show did not go on after the second Pause")
    check_same_as_export(tab, export, "after a pause")


PHONE_WIDTH, PHONE_HEIGHT = 390, 844

# Where each element is, whether it lies wholly in the viewport and whether
# a finger at its middle reaches it rather than something drawn over it.
PLACES = """((selectors) => selectors.map((selector) => {
  const element = document.querySelector(selector);
  if (!element) return {selector, missing: true};
  const box = element.getBoundingClientRect(), style = getComputedStyle(element);
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return {selector, left: box.left, right: box.right, top: box.top, bottom: box.bottom,
          width: box.width, height: box.height, reached: !!hit && (hit === element || element.contains(hit)),
          shown: style.visibility === 'visible' && style.display !== 'none' && box.width > 0 && box.height > 0};
}))"""

CONTROLS = ["#pause-button", "#step-button", "#fullscreen-button", "#replay-button"]


def check_on_the_phone_screen(tab, selectors, what):
    for place in tab.evaluate(f"{PLACES}({selectors!r})"):
        name = f"{what}: {place['selector']}"
        if place.get("missing"):
            fail(f"{name} is not on the page")
            continue
        inside = (0 <= place["left"] and place["right"] <= PHONE_WIDTH and 0 <= place["top"]
                  and place["bottom"] <= PHONE_HEIGHT)
        if not place["shown"] or not inside or not place["reached"]:
            fail(f"{name} is not wholly visible at {PHONE_WIDTH}x{PHONE_HEIGHT}: {place}")
        if place["selector"] in CONTROLS and (place["width"] < 44 or place["height"] < 44):
            fail(f"{name} is {place['width']:.0f}x{place['height']:.0f} px, too small for a finger")


def hint_line(tab):
    """What the hint line says of the show: its state, and what a key does now."""
    return tab.evaluate("[document.getElementById('state').textContent, document.getElementById('act').textContent]")


def tap_on(tab, selector):
    tab.tap(*tab.centre_of(selector))


def check_steps(tab, export, steps, what):
    """Each step moves the paused show on by exactly one retrace, and the
    canvas shows the export's picture of the retrace the page says."""
    start = tab.evaluate("drowsmere.at")
    changes = 0
    for number, step in enumerate(steps, 1):
        before = tab.evaluate("drowsmere.retrace")
        step()
        at = tab.evaluate("drowsmere.at")
        if at != start + number:
            fail(f"{what}: step {number} from retrace {start} stands at {at}, not {start + number}")
            return
        state = hint_line(tab)[0]
        if not state.startswith(f"paused at retrace {at} "):
            fail(f"{what}: at retrace {at} the page says {state!r}")
        # The picture of a retrace is the newest the export has up to it.
        picture = max(number for number, _ in export.rows if number <= at)
        if not tab.wait_for(f"drowsmere.retrace === {picture}", 1.5):
            fail(f"{what}: at retrace {at} the canvas shows retrace {tab.evaluate('drowsmere.retrace')}, not {picture}")
            return
        changes += picture != before
        check_same_as_export(tab, export, f"{what}, step {number}")
    time.sleep(0.3)
    if tab.evaluate("drowsmere.retrace") > start + len(steps):
        fail(f"{what}: the show went past retrace {start + len(steps)} while paused")
    if not changes:
        fail(f"{what}: {len(steps)} steps from retrace {start} never showed a new picture")


def hint_over_picture(tab):
    """The hint over the picture: its text while it is seen, else None."""
    return tab.evaluate("(() => { const osd = document.getElementById('osd'); "
                        "return osd.hidden || getComputedStyle(osd).display === 'none' ? null : osd.textContent; })()")


def slider_state(tab):
    return tab.evaluate("(() => { const seek = document.getElementById('seek'); "
                        "return {shown: !seek.hidden && getComputedStyle(seek).visibility === 'visible', "
                        "min: Number(seek.min), max: Number(seek.max), value: Number(seek.value)}; })()")


def export_picture_of(export, retrace):
    """The retrace whose picture the monitor shows at `retrace`: the newest the export has up to it."""
    return max(number for number, _ in export.rows if number <= retrace)


def check_seek(tab, export, action, expected, what):
    """After `action` the paused show stands at retrace `expected` at once,
    the program agrees once it is there, and the canvas, the status line,
    the slider and the hint over the picture all show that retrace."""
    action()
    said = tab.evaluate("drowsmere.at")
    if said != expected:
        fail(f"{what}: the page says retrace {said}, not {expected}")
        return False
    if not tab.wait_for("drowsmere.settled", 5.0):
        fail(f"{what}: the show never settled at retrace {expected}")
        return False
    at = tab.evaluate("drowsmere.at")
    if at != expected:
        fail(f"{what}: the show stands at retrace {at}, the page said {expected}")
        return False
    picture = export_picture_of(export, at)
    if not tab.wait_for(f"drowsmere.retrace === {picture}", 1.5):
        fail(f"{what}: at retrace {at} the canvas shows retrace {tab.evaluate('drowsmere.retrace')}, not {picture}")
        return False
    check_same_as_export(tab, export, what)
    state = hint_line(tab)[0]
    if not state.startswith(f"paused at retrace {at} "):
        fail(f"{what}: at retrace {at} the page says {state!r}")
    slider = slider_state(tab)
    if not slider["shown"] or slider["value"] != at or not slider["min"] <= at <= slider["max"]:
        fail(f"{what}: at retrace {at} the slider is {slider}")
    shown_hint = hint_over_picture(tab)
    if not shown_hint or f"(retrace {at})" not in shown_hint:
        fail(f"{what}: at retrace {at} the hint over the picture is {shown_hint!r}")
    return True


def set_slider(tab, retrace):
    tab.evaluate(f"(() => {{ const seek = document.getElementById('seek'); seek.value = '{retrace}'; "
                 "seek.dispatchEvent(new Event('input', {bubbles: true})); })()")


def check_seeking(tab, tools, server, export, work):
    """Paused, the keys and the slider move the show back and forth, each
    time to exactly the export's picture of the retrace it stands at; going
    back then on plays on as the export does, and F12 saves what is shown."""
    tab.navigate(server.address)
    if not tab.wait_for("drowsmere.retrace >= 200", 8.0):
        fail("the show did not reach retrace 200")
        return
    if slider_state(tab)["shown"]:
        fail("the slider is shown while the show plays")
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for("drowsmere.settled", 2.0):
        fail("the paused show never said where it stands")
        return
    start = tab.evaluate("drowsmere.at")
    slider = slider_state(tab)
    if not slider["shown"] or slider["value"] != start or slider["max"] < start:
        fail(f"paused at retrace {start} the slider is {slider}")
    before = tab.evaluate("drowsmere.retrace")
    for number in range(1, 7):
        if not check_seek(tab, export, lambda: tab.key("ArrowLeft", "ArrowLeft", 37), start - number,
                          f"Left {number} from retrace {start}"):
            return
    held = start - 6 - 5
    if not check_seek(tab, export, lambda: tab.hold_key("ArrowLeft", "ArrowLeft", 37, 4), held,
                      "Left held down for 5 presses"):
        return
    if tab.evaluate("drowsmere.retrace") == before:
        fail(f"11 retraces back from {start} never showed another picture")
    steps = [
        ("Page Up", lambda: tab.key("PageUp", "PageUp", 33), held - 70),
        ("Right", lambda: tab.key("ArrowRight", "ArrowRight", 39), held - 69),
        ("F10", lambda: tab.key("F10", "F10", 121), held - 68),
        ("Page Down", lambda: tab.key("PageDown", "PageDown", 34), held + 2),
        ("Home", lambda: tab.key("Home", "Home", 36), 1),
        ("the slider", lambda: set_slider(tab, start - 40), start - 40),
        ("the slider at its end", lambda: set_slider(tab, slider["max"]), slider["max"]),
        ("the slider back", lambda: set_slider(tab, 90), 90),
    ]
    for what, action, expected in steps:
        if not check_seek(tab, export, action, expected, what):
            return
    if slider_state(tab)["max"] != slider["max"]:
        fail(f"going back and forth without a key moved the slider's end from {slider['max']} "
             f"to {slider_state(tab)['max']}")

    downloads = os.path.join(work, "seek-downloads")
    os.mkdir(downloads)
    tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    retrace = tab.evaluate("drowsmere.retrace")
    tab.key("F12", "F12", 123)
    name = os.path.join(downloads, f"drowsmere-{retrace:06d}.png")
    saved = wait_for_download(name)
    if saved is None:
        fail(f"F12 after going back downloaded no {os.path.basename(name)}: {os.listdir(downloads)}")
    elif saved != export.picture_at(90):
        fail("F12 after going back to retrace 90 did not save the export's picture of retrace 90")

    drawn = tab.evaluate("drowsmere.pictures.length")
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for(f"drowsmere.pictures.length > {drawn + 10}", 3.0):
        fail("the show did not go on after going back")
        return
    if slider_state(tab)["shown"]:
        fail("the slider is still shown once the show goes on")
    check_same_as_export(tab, export, "going on after going back")


def check_key_after_going_back(tab, server, export, command, work):
    """A key typed after going back takes the place of what followed: the
    show then plays as a native replay of a key log with that key at the
    retrace after the one it stood at."""
    tab.navigate(server.address)
    if not tab.wait_for("drowsmere.retrace >= 200", 8.0):
        fail("the show did not reach retrace 200")
        return
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for("drowsmere.settled", 2.0):
        fail("the paused show never said where it stands")
        return
    start = tab.evaluate("drowsmere.at")
    if not check_seek(tab, export, lambda: tab.key("PageUp", "PageUp", 33), start - 70, "Page Up before a key"):
        return
    went_back_to = start - 70
    tab.key("Space", " ", 32)
    # What the old course reached is gone: the slider ends where the show stands.
    if not tab.wait_for(f"drowsmere.settled && drowsmere.furthest === {went_back_to}", 2.0):
        fail(f"after a key at retrace {went_back_to + 1} the slider reaches "
             f"{tab.evaluate('drowsmere.furthest')}, not {went_back_to}")
    drawn = tab.evaluate("drowsmere.pictures.length")
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for("drowsmere.ended", 10):
        fail("the show did not end after a key typed after going back")
        return
    keys = os.path.join(work, "space-after-going-back.keys")
    with open(keys, "w") as log:
        log.write(f"drowsmere-keys 1\n{went_back_to + 1} down 39 20\n{went_back_to + 1} up 39 00\n")
    keyed = Export([*command, "--keys-in", keys], "keyed", work)
    if keyed.rows[-1][0] >= export.rows[-1][0]:
        fail("the key log's replay does not end sooner than the show without a key")
    changes = {number for number, _ in keyed.rows}
    later = [picture[0] for picture in tab.evaluate(f"drowsmere.pictures.slice({drawn})")]
    strays = [number for number in later if number not in changes]
    if not later or strays:
        fail(f"after the key the page drew retraces {strays or later}, not those where the replay's pictures change")
    retrace, shown = canvas_picture(tab)
    if tab.evaluate("drowsmere.status") != 1 or shown not in keyed.last_pictures():
        fail(f"after the key the page ends on retrace {retrace}, not on the replay's last picture")


RETRACE_SECONDS = 800 * 449 / 25_175_000
RUNNING_HINT = "F11 full screen · F12 screenshot · Pause: hold"

# The hint's box and the picture's, in CSS pixels.
HINT_PLACE = """(() => {
  const hint = document.getElementById('osd').getBoundingClientRect();
  const screen = document.getElementById('screen').getBoundingClientRect();
  const area = document.getElementById('area').getBoundingClientRect();
  const lines = Math.round(hint.height / parseFloat(getComputedStyle(document.getElementById('osd')).lineHeight));
  return {hint: [hint.left, hint.top, hint.right, hint.bottom], screen: [screen.left, screen.top, screen.right, screen.bottom],
          below: area.bottom, lines};
})()"""


def check_hint_placed(tab, what):
    """The hint lies within the picture's width, over the picture or in the
    bar below it, above whatever comes under the picture's area."""
    place = tab.evaluate(HINT_PLACE)
    (left, top, right, bottom), (s_left, s_top, s_right, s_bottom) = place["hint"], place["screen"]
    over = s_top <= top and bottom <= s_bottom
    under = s_bottom <= top and bottom <= place["below"]
    if not (s_left <= left and right <= s_right and (over or under)):
        fail(f"{what}: the hint {place['hint']} is neither over the picture {place['screen']} nor under it")
    return place


def paused_hint_first_line(retrace):
    seconds = retrace * RETRACE_SECONDS
    minutes = int(seconds // 60)
    return f"Paused at {minutes}:{seconds - 60 * minutes:05.2f} (retrace {retrace})"


def check_hints(tab, server, export):
    """The hint over the picture's corner: the keys as the show starts, the
    retrace and time while paused, the end; held a few seconds, then gone;
    never in the canvas's own pixels."""
    tab.navigate(server.address)
    if not wait_for_pictures(tab, 1, 2.0):
        fail("no picture for the hints")
        return
    shown = hint_over_picture(tab)
    if shown != RUNNING_HINT:
        fail(f"as the show starts the hint over the picture is {shown!r}")
    check_hint_placed(tab, "the starting hint")
    check_screen(tab, "the picture under the starting hint")
    wait_for_pictures(tab, 8, 3.0)
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for("drowsmere.settled", 2.0):
        fail("the paused show never said where it stands")
        return
    settled = time.monotonic()
    at = tab.evaluate("drowsmere.at")
    shown = hint_over_picture(tab) or ""
    lines = shown.split("\n")
    if lines[0] != paused_hint_first_line(at) or len(lines) != 2 or not lines[1].startswith("Pause: go on"):
        fail(f"paused at retrace {at} the hint over the picture is {shown!r}")
    check_screen(tab, "the picture under the paused hint")
    time.sleep(max(0.0, settled + 2.5 - time.monotonic()))
    if hint_over_picture(tab) is None:
        fail("the paused hint was gone within 2.5 s")
    gone = tab.wait_for("document.getElementById('osd').hidden", 3.0)
    after = time.monotonic() - settled
    if not gone or after < 3.5:
        fail(f"the paused hint was not gone after its fade (at {after:.1f} s)")
    tab.key("Pause", "Pause", 19)
    if hint_over_picture(tab) != RUNNING_HINT:
        fail(f"going on, the hint over the picture is {hint_over_picture(tab)!r}")
    tab.key("KeyQ", "q", 81)
    if not tab.wait_for("drowsmere.ended", 10):
        fail("the show did not end after a key")
        return
    if hint_over_picture(tab) != "Ended (status 1)\nPress a key or tap to play it again":
        fail(f"at the end the hint over the picture is {hint_over_picture(tab)!r}")


def check_phone(tab, server, export):
    """At 390x844 with touch: the hints and links in sight, buttons to pause,
    step, replay and go full screen, and a tap ends the show as a key does."""
    tab.emulate_phone(PHONE_WIDTH, PHONE_HEIGHT)
    try:
        tab.navigate(server.address + "tour.html")
        wait_for_pictures(tab, 1, 3.0)
        check_on_the_phone_screen(tab, ["#hints", "a[href='index.html']", *CONTROLS], "the tour's page")

        tab.navigate(server.address)
        if not wait_for_pictures(tab, 8, 3.0):
            fail("the page on a phone shows no pictures")
            return
        check_on_the_phone_screen(tab, ["#hints", "label[for='chooser']", "a[href='tour.html']", *CONTROLS],
                                  "the show's page")
        check_screen(tab, "the picture on a phone")
        if hint_line(tab) != ["playing", " · any key or a tap ends the show"]:
            fail(f"while the show plays the page says {hint_line(tab)!r}")

        tap_on(tab, "#pause-button")
        if not tab.wait_for("drowsmere.paused", 1.0):
            fail("the pause button did not pause the show")
            return
        time.sleep(0.1)  # a picture already on its way may still be drawn
        held = tab.evaluate("[drowsmere.pictures.length, drowsmere.at]")
        time.sleep(0.5)
        if tab.evaluate("[drowsmere.pictures.length, drowsmere.at]") != held:
            fail("the show went on while paused by the button")
        state, then = hint_line(tab)
        if not state.startswith(f"paused at retrace {held[1]} ") or "one retrace on" not in then:
            fail(f"while paused the page says {state!r}{then!r}")
        # The paused hint wraps within the picture on the narrow screen.
        if not (hint_over_picture(tab) or "").startswith("Paused at "):
            fail(f"paused on a phone the hint over the picture is {hint_over_picture(tab)!r}")
        elif check_hint_placed(tab, "paused on a phone")["lines"] < 3:
            fail("paused on a phone the hint's two lines did not wrap within the picture")
        check_on_the_phone_screen(tab, ["#seek"], "paused on a phone")

        step_button = lambda: tap_on(tab, "#step-button")  # noqa: E731
        f10 = lambda: tab.key("F10", "F10", 121)  # noqa: E731
        check_steps(tab, export, [step_button, f10] * 5, "stepping on a phone")

        tap_on(tab, "#pause-button")
        if not tab.wait_for(f"!drowsmere.paused && drowsmere.retrace > {held[1] + 10}", 2.0):
            fail("the pause button did not let the show go on")
        check_same_as_export(tab, export, "after the pause button")

        retrace = tab.evaluate("drowsmere.retrace")
        tap_on(tab, "#screen")
        if not tab.wait_for("drowsmere.ended", 10):
            fail(f"a tap on the picture did not end the show (at retrace {retrace})")
            return
        _, shown = canvas_picture(tab)
        if tab.evaluate("drowsmere.status") != 1 or shown not in export.last_pictures():
            fail("a tap did not end the show with the credits and status 1")
        if hint_line(tab) != ["ended (status 1)", " · any key or a tap plays it again"]:
            fail(f"at the end the page says {hint_line(tab)!r}")
        hints = tab.evaluate("document.getElementById('hints').innerText")
        if "ends the show" in hints:
            fail(f"the ended show's hints still say a key ends it: {hints!r}")

        shows = tab.evaluate("drowsmere.shows")
        tap_on(tab, "#replay-button")
        if not tab.wait_for(f"drowsmere.shows === {shows + 1} && drowsmere.pictures.length > 0", 3.0):
            fail("the replay button did not play the show again")
        else:
            check_same_as_export(tab, export, "the show played again")

        tap_on(tab, "#fullscreen-button")
        # The button's new label comes with the change, once the page has its new size.
        if not tab.wait_for("document.fullscreenElement !== null && "
                            "document.getElementById('fullscreen-button').textContent === 'Leave full screen'", 2.0):
            fail("the full screen button did not switch to full screen and say it leaves it")
        tab.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        check_on_the_phone_screen(tab, CONTROLS, "in full screen")
        tap_on(tab, "#fullscreen-button")
        if not tab.wait_for("document.fullscreenElement === null", 2.0):
            fail("the full screen button did not leave full screen")
    finally:
        tab.stop_emulating()


def check_background(tab, tools, server, export):
    tab.navigate(server.address)
    wait_for_pictures(tab, 8, 3.0)
    window = tools.call("Browser.getWindowForTarget", targetId=tab.target)["windowId"]
    before = tab.evaluate("drowsmere.retrace")
    tools.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"})
    hidden = tab.wait_for("document.visibilityState === 'hidden'", 2.0)
    time.sleep(1.5)
    tools.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})
    if not hidden or not tab.wait_for("document.visibilityState === 'visible'", 2.0):
        fail("the browser did not hide and show the tab")
        return
    time.sleep(0.5)
    after = tab.evaluate("drowsmere.retrace")
    # Running on, the show would be 1.5 s (105 retraces) further on.
    if not before < after < before + 70:
        fail(f"after 1.5 s in the background and 0.5 s back the show went from retrace {before} to {after}")
    check_same_as_export(tab, export, "back from the background")


def choose_file(tab, path):
    document = tab.call("DOM.getDocument")["root"]["nodeId"]
    chooser = tab.call("DOM.querySelector", nodeId=document, selector="#chooser")["nodeId"]
    tab.call("DOM.setFileInputFiles", files=[path], nodeId=chooser)


def check_own_picture(tab, server, own_export, not_a_picture):
    tab.navigate(server.address)
    wait_for_pictures(tab, 3, 3.0)
    choose_file(tab, not_a_picture)
    refused = tab.wait_for("/not a PCX picture/.test(document.getElementById('state').textContent)", 3.0)
    going_on = tab.wait_for("drowsmere.retrace > 20 && !drowsmere.ended", 3.0)
    if not refused or not going_on:
        fail("a file that is no PCX was not refused with a word, or stopped the show")
    shows = tab.evaluate("drowsmere.shows")
    choose_file(tab, own_export.picture)
    if not tab.wait_for(f"drowsmere.shows === {shows + 1} && drowsmere.pictures.length > 0", 3.0):
        fail("the chosen picture did not start a new show")
        return
    wait_for_pictures(tab, 1, 1.0)
    check_same_as_export(tab, own_export, "the chosen picture's show")


def check_missing_picture(tab, site, work):
    """A folder without eye.dat: the show says so as the PC would, and ends with status 1."""
    folder = os.path.join(work, "site-without-eye")
    shutil.copytree(site, folder, ignore=shutil.ignore_patterns("eye.dat"))
    server = PageServer(folder)
    try:
        tab.navigate(server.address)
        if not tab.wait_for("drowsmere.ended", 5.0):
            fail("without eye.dat the show did not end")
            return
        state = tab.evaluate("document.getElementById('state').textContent")
        if tab.evaluate("drowsmere.status") != 1 or state != "ended (status 1): eye.dat not found":
            fail(f"without eye.dat the page says {state!r}")
    finally:
        server.close()


def check_tour(tab, server, export):
    tab.navigate(server.address + "tour.html")
    if not wait_for_pictures(tab, 3, 2.0):
        fail("the tour's page shows no picture")
        return
    check_same_as_export(tab, export, "the tour")
    # The tour is had again from its start as the show is.
    if not tab.wait_for("drowsmere.retrace >= 120", 5.0):
        fail("the tour did not reach retrace 120")
        return
    tab.key("Pause", "Pause", 19)
    if not tab.wait_for("drowsmere.settled", 2.0):
        fail("the paused tour never said where it stands")
        return
    start = tab.evaluate("drowsmere.at")
    check_seek(tab, export, lambda: tab.key("PageUp", "PageUp", 33), start - 70, "Page Up in the tour")
    check_seek(tab, export, lambda: tab.key("ArrowLeft", "ArrowLeft", 37), start - 71, "Left in the tour")


def check_quiet_and_local(tools, server):
    for method, params in tools.events:
        if method == "Runtime.exceptionThrown":
            fail(f"the page threw: {params['exceptionDetails'].get('text')}")
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
            fail(f"console {params['type']}: {[a.get('value') for a in params.get('args', [])]}")
        if method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            fail(f"browser log {params['entry']['level']}: {params['entry']['text']} {params['entry'].get('url', '')}")
        if method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not (url.startswith(server.origin + "/") or url.startswith(("data:", "blob:"))):
                fail(f"the page asked for {url}")


def main():
    # The browser is headless and the exports write files: nothing here may
    # reach the desktop of whoever runs the tests.
    for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(variable, None)
    drowsmere, assets = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    site = os.path.join(os.path.dirname(drowsmere), "web", "site")
    missing = missing_page_tools()
    if missing:
        print(f"skipped: {missing}")
        return SKIP
    browser = find_browser()
    if not os.path.isfile(os.path.join(site, "drowsmere.wasm")):
        # A build that cannot make it fails itself; some builds leave it out.
        print(f"skipped: no page built in {site} (is emscripten installed? scripts/deps.sh web)")
        return SKIP
    tour = os.path.join(os.path.dirname(drowsmere), "toolkit-tour")
    with tempfile.TemporaryDirectory() as work:
        show = Export([drowsmere, "--dir", assets], "show", work)
        tour_export = Export([tour, "--dir", assets], "tour", work)
        # Someone's own picture: the tour's sprite sheet is a 320x200 PCX too.
        own_folder = os.path.join(work, "own")
        os.mkdir(own_folder)
        shutil.copy(os.path.join(assets, "sprites.pcx"), os.path.join(own_folder, "eye.dat"))
        own = Export([drowsmere, "--dir", own_folder], "own-frames", work)
        own.picture = os.path.join(assets, "sprites.pcx")
        server = PageServer(site)
        tools = DevTools(browser, work)
        try:
            tab = tools.open_page()
            check_show(tab, server, show)
            check_pause(tab, server, show)
            check_page_keys(tab, tools, server, show, work)
            check_hints(tab, server, show)
            check_seeking(tab, tools, server, show, work)
            check_key_after_going_back(tab, server, show, [drowsmere, "--dir", assets], work)
            check_background(tab, tools, server, show)
            check_own_picture(tab, server, own, os.path.abspath(__file__))
            check_tour(tab, server, tour_export)
            check_phone(tab, server, show)
            check_quiet_and_local(tools, server)
            tools.events.clear()  # the missing file's own 404 is expected
            check_missing_picture(tab, site, work)
        except RuntimeError as error:
            fail(f"the browser: {error}")
        finally:
            tools.close()
            server.close()
    if failures:
        return 1
    print("the page plays as the frame export shows, and stays on its own folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
