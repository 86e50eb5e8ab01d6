#!/usr/bin/env python3
"""A program of one's own on the web, made as its author would: the toolkit
for the web installed with scripts/build_web.sh --install beside the native
package, the examples configured out of tree with emcmake against it and
built, one page for each. The picture example's page then plays in headless
Chromium: its picture, converted at build time by the installed native
converter and fetched from beside the page, is on the canvas as the native
build's frame export shows it at the same retrace; a key cuts its wait
short, and it ends with its own status; the keys example's page ends on
Esc. Without a converter, the build says so in one message. A program whose
file lies in a folder finds it on its page, served from a folder of a site,
and one named outside its folder is neither copied nor fetched.
Usage: own_page_test.py DROWSMERE ASSETS_DIR  (exit 77: skipped)
The toolkit for the web is the one built beside DROWSMERE, in web/."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import ROOT, DevTools, PageServer, find_browser, missing_page_tools  # noqa: E402
import web_page_test as page_checks  # noqa: E402

SKIP = 77
EXAMPLE = "picture"
EXAMPLES = ["starfield", "keys", "sprites", "transitions", "plasma", "picture"]
# The picture fades in, is held for 280 retraces (4 s) unless a key comes,
# and fades out (examples/picture/picture.cpp). The hold shows nothing new.
HOLD_RETRACES = 280


def fail(message):
    page_checks.fail(message)


def run(command, what, env=None, cwd=None):
    done = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, env=env, cwd=cwd,
                          check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{what} ended with status {done.returncode}:\n{done.stdout[-3000:]}{done.stderr[-3000:]}")
    return done


def quiet_environment(**more):
    """This process's environment with nothing of the desktop, and no
    NODE_PATH: the page's build must find emscripten's tools by itself."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "NODE_PATH", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env.update(more)
    return env


def build_pages(binary, work):
    """The commands a reader of docs/your-program.md types, with the native
    package in the same prefix; returns the examples' web build folder."""
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", binary, "--prefix", prefix], "the native install", quiet_environment())
    run([os.path.join(ROOT, "scripts", "build_web.sh"), "--install", prefix, os.path.join(binary, "web")],
        "scripts/build_web.sh --install", quiet_environment(JOBS="4"))
    pages = os.path.join(work, "examples-web")
    run(["emcmake", "cmake", "-S", os.path.join(ROOT, "examples"), "-B", pages, f"-DCMAKE_PREFIX_PATH={prefix}"],
        "emcmake cmake for the examples", quiet_environment())
    run(["cmake", "--build", pages, "-j4"], "the examples' pages", quiet_environment())
    return prefix, pages


def check_page_folders(pages):
    for name in EXAMPLES:
        folder = os.path.join(pages, name)
        for needed in ("index.html", "drowsmere.js", "drowsmere.wasm", "page.js", "page.css"):
            if not os.path.isfile(os.path.join(folder, needed)):
                fail(f"the page of {name} has no {needed}: {sorted(os.listdir(folder)) if os.path.isdir(folder) else 'no folder'}")
    if not os.path.isfile(os.path.join(pages, EXAMPLE, "dusk.pcx")):
        fail("the picture example's page has no dusk.pcx: the native converter was not used")


def native_export(prefix, work):
    """The same example built natively against the same prefix, its frames
    exported with no key and with none to wait for."""
    native = os.path.join(work, "examples-native")
    run(["cmake", "-S", os.path.join(ROOT, "examples"), "-B", native, f"-DCMAKE_PREFIX_PATH={prefix}"],
        "cmake for the native examples", quiet_environment())
    run(["cmake", "--build", native, "--target", EXAMPLE, "-j4"], "the native example", quiet_environment())
    export = page_checks.Export([os.path.join(native, EXAMPLE), "--dir", native], "frames", work)
    if export.status != 0:
        raise RuntimeError(f"the native {EXAMPLE} ended with status {export.status}")
    return export


def lit_pixels(picture):
    _, _, rgb = picture
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != b"\0\0\0")


def check_plays(tab, server, export):
    if not tab.navigate(server.address):
        fail("the example's page did not load")
        return
    title = tab.evaluate("document.title")
    if title != "Picture":
        fail(f"the page's title is {title!r}, not the program's TITLE")
    # The export's picture before its longest stretch with nothing new is
    # the whole picture, held.
    gaps = [(later[0] - earlier[0], earlier[0]) for earlier, later in zip(export.rows, export.rows[1:])]
    gap, held_at = max(gaps)
    if gap < HOLD_RETRACES:
        fail(f"the native export holds no picture for {HOLD_RETRACES} retraces: {export.rows[:3]}...")
        return
    if not tab.wait_for(f"drowsmere.retrace >= {held_at}", 10.0):
        fail(f"the page shows no picture of the hold: {tab.evaluate('[drowsmere.retrace, drowsmere.message]')}")
        return
    retrace, shown = page_checks.canvas_picture(tab)
    if retrace != held_at:
        fail(f"the page went on to retrace {retrace}, past the hold from {held_at}, before the test could look")
        return
    # A page that found no picture would show the same black as an export
    # that found none: the picture itself must be there.
    lit = lit_pixels(shown)
    if lit < 320 * 200 // 2:
        fail(f"at retrace {retrace} only {lit} pixels of the canvas are lit: the picture is not on it")
    page_checks.check_same_as_export(tab, export, "the picture held")

    tab.key("Space", " ", 32)
    if not tab.wait_for("drowsmere.ended", 5.0):
        fail(f"the example did not end after a key at retrace {tab.evaluate('drowsmere.retrace')}")
        return
    status, last = tab.evaluate("[drowsmere.status, drowsmere.retrace]")
    state = tab.evaluate("document.getElementById('state').textContent")
    if status != 0 or state != "ended (status 0)":
        fail(f"the example ended with status {status}, the page says {state!r}")
    # Untouched it ends at the export's last retrace; the key left out the
    # rest of the hold.
    natural_end = export.rows[-1][0]
    if last > natural_end - 100:
        fail(f"the page ended at retrace {last}, the untouched export at {natural_end}: the key did not cut it short")


def check_keys_page(tab, pages):
    """The keys example takes keystrokes with read_key: Esc ends it, where
    untouched it would run for a minute."""
    server = PageServer(os.path.join(pages, "keys"))
    try:
        tab.navigate(server.address)
        if not tab.wait_for("drowsmere.pictures.length >= 1", 5.0):
            fail("the keys example's page shows no pictures")
            return
        tab.key("Escape", "Escape", 27)
        if not tab.wait_for("drowsmere.ended", 3.0):
            fail(f"Esc did not end the keys example (at retrace {tab.evaluate('drowsmere.retrace')})")
        elif tab.evaluate("drowsmere.status") != 0:
            fail(f"the keys example ended with status {tab.evaluate('drowsmere.status')}, not 0")
    finally:
        server.close()


def check_no_converter(binary, work):
    """With the toolkit for the web alone in the prefix and no converter on
    the PATH, the examples still configure, and one warning says what the
    picture lacks."""
    installed = shutil.which("drowsmere-picture")
    if installed:
        print(f"the build without a converter is not tried: {installed} is on the PATH")
        return
    prefix = os.path.join(work, "web-only")
    run(["cmake", "--install", os.path.join(binary, "web"), "--prefix", prefix], "the web install", quiet_environment())
    done = run(["emcmake", "cmake", "-S", os.path.join(ROOT, "examples"), "-B", os.path.join(work, "no-converter"),
                f"-DCMAKE_PREFIX_PATH={prefix}"], "emcmake cmake with no converter", quiet_environment())
    warnings = done.stderr.count("CMake Warning")
    said = " ".join(done.stderr.split())
    if warnings != 1 or "picture/dusk.png not converted" not in said or "native drowsmere-picture" not in said:
        fail(f"with no converter the examples' configure gave {warnings} warnings: {done.stderr[-2000:]!r}")


FOLDER_FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "folder_files")
FOLDER_PROGRAM = "folder-files"
SECRET = b"S: beside the program's folder, never on its page\n"


def read_or_none(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return None


def build_folder_files(prefix, work):
    """tests/web/folder_files built for the web with a secret.dat where its
    "../secret.dat" would find it; returns the build folder, the site the
    page is served in."""
    source = os.path.join(work, "folder-files-source")
    shutil.copytree(FOLDER_FILES, os.path.join(source, "program"))
    with open(os.path.join(source, "secret.dat"), "wb") as secret:
        secret.write(SECRET)
    site = os.path.join(work, "folder-files-web")
    done = run(["emcmake", "cmake", "-S", os.path.join(source, "program"), "-B", site,
                f"-DCMAKE_PREFIX_PATH={prefix}"], "emcmake cmake for the folder files", quiet_environment())
    said = " ".join(done.stderr.split())
    if done.stderr.count("CMake Warning") != 1 or '"../secret.dat" is not put on the page' not in said:
        fail(f"the folder files' configure did not warn once of ../secret.dat: {done.stderr[-2000:]!r}")
    run(["cmake", "--build", site, "-j4"], "the folder files' page", quiet_environment())
    page = os.path.join(site, FOLDER_PROGRAM)
    level = read_or_none(os.path.join(FOLDER_FILES, "data", "level.dat"))
    if read_or_none(os.path.join(page, "data", "level.dat")) != level:
        fail(f"the page has no copy of data/level.dat in its data folder: {sorted(os.listdir(page))}")
    for folder, _, names in os.walk(site):
        if "secret.dat" in names:
            fail(f"../secret.dat was copied, to {os.path.relpath(folder, site)}")
    # Where a fetch of "../secret.dat" from the page would land: the site's
    # root, which the server hands out as readily as the page.
    with open(os.path.join(site, "secret.dat"), "wb") as bait:
        bait.write(SECRET)
    return site, level


def check_folder_files(tools, tab, site, level):
    server = PageServer(site)
    try:
        heard = len(tools.events)
        if not tab.navigate(f"{server.address}{FOLDER_PROGRAM}/"):
            fail("the folder files' page did not load")
            return
        if not tab.wait_for("drowsmere.ended", 10.0):
            fail(f"the folder files' program did not end: {tab.evaluate('[drowsmere.retrace, drowsmere.message]')}")
            return
        status = tab.evaluate("drowsmere.status")
        if status != level[0]:
            fail(f"the folder files' program ended with {status}, not {level[0]} (the first byte of data/level.dat; "
                 "0: not found, 3: ../secret.dat was found)")
        page = f"{server.origin}/{FOLDER_PROGRAM}/"
        asked = [params["request"]["url"] for method, params in tools.events[heard:]
                 if method == "Network.requestWillBeSent"]
        for url in asked:
            if not (url.startswith(page) or url.startswith(("data:", "blob:"))):
                fail(f"the folder files' page asked for {url}, outside its folder {page}")
        if f"{page}data/level.dat" not in asked:
            fail(f"the folder files' page did not fetch {page}data/level.dat: {asked}")
    finally:
        server.close()


def main():
    for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(variable, None)
    binary = os.path.dirname(os.path.abspath(sys.argv[1]))
    web_build = os.path.join(binary, "web")
    for tool in ("emcmake", "emcc"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is missing (scripts/deps.sh web installs emscripten)")
            return SKIP
    if not os.path.isfile(os.path.join(web_build, "CMakeCache.txt")):
        # A build that cannot make it fails itself; a sanitizer build leaves it out.
        print(f"skipped: no web build beside {sys.argv[1]} in {web_build}")
        return SKIP
    missing = missing_page_tools()
    if missing:
        print(f"skipped: {missing}")
        return SKIP
    browser = find_browser()
    with tempfile.TemporaryDirectory() as work:
        try:
            prefix, pages = build_pages(binary, work)
            check_page_folders(pages)
            export = native_export(prefix, work)
            check_no_converter(binary, work)
            folder_site, level = build_folder_files(prefix, work)
        except RuntimeError as error:
            fail(str(error))
            return 1
        server = PageServer(os.path.join(pages, EXAMPLE))
        tools = DevTools(browser, work)
        try:
            tab = tools.open_page()
            check_plays(tab, server, export)
            page_checks.check_quiet_and_local(tools, server)
            check_keys_page(tab, pages)
            check_folder_files(tools, tab, folder_site, level)
        except RuntimeError as error:
            fail(f"the browser: {error}")
        finally:
            tools.close()
            server.close()
    if page_checks.failures:
        return 1
    print("the example's page, built against the installed toolkit for the web, plays as its native export shows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
