#!/usr/bin/env python3
"""A recording of the show as three independent players see it: Pillow,
ffmpeg and a browser (headless Chromium), Pillow against the frame export of
the same run (wherever the 4:3 canvas shows an exported pixel whole), the
browser against Pillow at every probe; the MP4 and WebM recordings through ffprobe and a <video> element
that plays them to their end. Usage: gif_players_test.py DROWSMERE ASSETS_DIR
(exit 77: skipped)"""
import base64
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Chromium driven over its DevTools pipe, as the web page's test drives it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web"))
from devtools import DevTools  # noqa: E402

SKIP = 77
# Nothing here may reach the desktop the test was started from: the browser is headless.
for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
    os.environ.pop(variable, None)
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


def expected_frames(folder, load_rgb):
    """The frames a player must show and their delays, from the frame export:
    starts rounded to centiseconds from the first frame, a frame that shows
    the same colours as the one before is no new frame, and one that would
    last under 2 cs gives way to the next."""
    with open(os.path.join(folder, "frames.csv")) as index:
        rows = list(csv.DictReader(index))
    origin = float(rows[0]["time_ms"])
    frames = []  # [start_cs, rgb bytes]
    for row in rows:
        picture = load_rgb(os.path.join(folder, row["file"]))
        if frames and picture == frames[-1][1]:
            continue
        start = round((float(row["time_ms"]) - origin) / 10.0)
        if frames and start - frames[-1][0] < 2:
            frames[-1][1] = picture
        else:
            frames.append([start, picture])
    delays = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
    return [f[1] for f in frames], delays


WIDTH, HEIGHT = 640, 480  # the GIF's 4:3 canvas


def plain_taps(picture_size, area_size):
    """Sharp scaling along one side: the picture repeated by the smallest
    whole factor that reaches the area, then sampled linearly at each area
    pixel's centre. For each area pixel, the picture pixel it shows whole,
    or None where it blends two."""
    factor = max(1, -(-area_size // picture_size))
    repeated = picture_size * factor
    taps = []
    for i in range(area_size):
        at = (i + 0.5) * repeated / area_size - 0.5
        first = max(0, int(at // 1))
        second = min(repeated - 1, first + 1)
        weight = round((at - (at // 1)) * 256) if at >= 0 else 0
        a, b = first // factor, second // factor
        taps.append(a if a == b or weight == 0 else b if weight == 256 else None)
    return taps


def png_on_gif_canvas(path):
    """An exported frame on the canvas, as (the canvas rows that show one
    exported line whole, each with its RGB bytes; the exported pixels). Both
    pages are 320 or 640 across, which 640 takes whole. At a blend the GIF
    shows its palette's nearest colour, which this does not work out."""
    from PIL import Image
    with Image.open(path) as png:
        picture = png.convert("RGB")
    own = picture.tobytes()
    if picture.size == (720, 400):
        # The text page's 9x16 cells by their 8 left columns: 640 across.
        eight_dot = Image.new("RGB", (640, 400))
        for column in range(80):
            eight_dot.paste(picture.crop((column * 9, 0, column * 9 + 8, 400)), (column * 8, 0))
        picture = eight_dot
    width, height = picture.size
    if None in plain_taps(width, WIDTH):
        fail(f"{path}: {width} across does not go whole onto {WIDTH}")
    across = picture.resize((WIDTH, height), Image.NEAREST).tobytes()
    line = WIDTH * 3
    rows = {y: across[row * line:(row + 1) * line] for y, row in enumerate(plain_taps(height, HEIGHT)) if row is not None}
    return rows, own


def shows(got, want):
    """True when the RGB bytes `got` match the exported frame `want` on
    every row it shows whole."""
    line = WIDTH * 3
    return all(got[y * line:(y + 1) * line] == row for y, row in want[0].items())


def check_pillow(gif_path, frames_dir):
    """The frames against the export; gives what Pillow decoded, for the
    other players to match, and the delays."""
    try:
        from PIL import Image
    except ImportError:
        print("skipped: Pillow is not installed")
        return None

    pictures, delays = expected_frames(frames_dir, png_on_gif_canvas)
    decoded = []
    with Image.open(gif_path) as gif:
        if gif.size != (WIDTH, HEIGHT):
            fail(f"Pillow: the GIF is {gif.size}, not {WIDTH}x{HEIGHT}")
        if gif.n_frames != len(pictures):
            fail(f"Pillow: {gif.n_frames} frames, the export makes {len(pictures)}")
        got_delays = []
        for i in range(min(gif.n_frames, len(pictures))):
            gif.seek(i)
            got_delays.append(round(gif.info.get("duration", 0) / 10))
            decoded.append(gif.convert("RGB").tobytes())
            if not shows(decoded[-1], pictures[i]):
                fail(f"Pillow: frame {i} shows other colours than the exported frame")
        if got_delays[:-1] != delays[: len(got_delays) - 1]:
            fail(f"Pillow: delays {got_delays[:-1][:20]}... differ from {delays[:20]}...")
    return decoded, delays + [got_delays[-1]]


def check_ffmpeg(gif_path, count, total_cs):
    if not shutil.which("ffprobe"):
        print("skipped: ffprobe is not installed")
        return
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "stream=nb_read_frames:format=duration", "-of", "json", gif_path],
        capture_output=True, text=True, check=False)
    if out.returncode != 0:
        fail(f"ffprobe cannot read the GIF: {out.stderr}")
        return
    info = json.loads(out.stdout)
    frames = int(info["streams"][0]["nb_read_frames"])
    duration = float(info["format"]["duration"])
    if frames != count:
        fail(f"ffmpeg: {frames} frames, not {count}")
    if abs(duration - total_cs / 100) > 0.0101:
        fail(f"ffmpeg: {duration} s long, not {total_cs / 100}")


# The page holds the GIF; decode() plays it through the browser's own
# ImageDecoder and reads every frame back from a canvas at the probe points.
BROWSER_PAGE = """<html><body>
<script id=gif type=text/plain>%s</script>
<script>
async function decode(probes) {
  const bytes = Uint8Array.from(atob(document.getElementById('gif').textContent), c => c.charCodeAt(0));
  const decoder = new ImageDecoder({data: bytes, type: 'image/gif'});
  await decoder.tracks.ready;
  await decoder.completed;
  const count = decoder.tracks.selectedTrack.frameCount;
  const canvas = new OffscreenCanvas(640, 480);
  const context = canvas.getContext('2d', {willReadFrequently: true});
  const frames = [];
  for (let i = 0; i < count; ++i) {
    const image = (await decoder.decode({frameIndex: i})).image;
    context.drawImage(image, 0, 0);
    frames.push({w: image.displayWidth, h: image.displayHeight, us: image.duration,
                 probes: probes.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)))});
    image.close();
  }
  return JSON.stringify(frames);
}
</script></body></html>"""


def page_evaluator(tools, page, function):
    """Opens `page` in a new tab and waits until the page's own `function` is
    defined there; gives a call that evaluates an expression in that tab."""
    target = tools.call("Target.createTarget", url="file://" + page)["targetId"]
    session = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    evaluate = lambda expression: tools.call(
        "Runtime.evaluate", session, expression=expression, awaitPromise=True, returnByValue=True)
    # The new target starts on about:blank, which is already complete; the
    # page is there once its own function is.
    ready = f"document.readyState === 'complete' && typeof {function} === 'function'"
    for _ in range(600):
        if evaluate(ready)["result"].get("value") is True:
            break
        time.sleep(0.1)
    return evaluate


def browser_frames(browser, page, probes, work):
    tools = DevTools(browser, work)
    try:
        evaluate = page_evaluator(tools, page, "decode")
        result = evaluate(f"decode({json.dumps(probes)})")
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", "an exception"))
        return json.loads(result["result"]["value"])
    finally:
        tools.close()


def check_browser(gif_path, pictures, delays, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("skipped: Chromium is not installed")
        return
    # Rows 5 and 7 of every 12 are blends of two lines: the probes see both kinds.
    probes = [(x, y) for y in range(5, HEIGHT, 41) for x in range(7, WIDTH, 80)]
    with open(gif_path, "rb") as gif:
        data = base64.b64encode(gif.read()).decode()
    page = os.path.join(work, "page.html")
    with open(page, "w") as f:
        f.write(BROWSER_PAGE % data)
    try:
        frames = browser_frames(browser, page, probes, work)
    except RuntimeError as error:
        fail(f"the browser did not decode the GIF: {error}")
        return
    if len(frames) != len(pictures):
        fail(f"browser: {len(frames)} frames, not {len(pictures)}")
    for i, (frame, picture) in enumerate(zip(frames, pictures)):
        if (frame["w"], frame["h"]) != (WIDTH, HEIGHT):
            fail(f"browser: frame {i} is {frame['w']}x{frame['h']}")
        if i < len(delays) and frame["us"] != delays[i] * 10_000:
            fail(f"browser: frame {i} lasts {frame['us']} us, not {delays[i] * 10_000}")
        for (x, y), colour in zip(probes, frame["probes"]):
            at = (y * WIDTH + x) * 3
            if list(picture[at:at + 3]) != colour:
                fail(f"browser: frame {i} at ({x}, {y}) shows {colour}, not {list(picture[at:at + 3])}")
                break


# The page plays the video, muted and as fast as the browser allows, and
# says where it stopped and how long the browser takes the video to be.
VIDEO_PAGE = """<html><body>
<video id=video muted playsinline preload=auto src="%s"></video>
<script>
function play() {
  const video = document.getElementById('video');
  return new Promise(resolve => {
    const report = error => resolve(JSON.stringify({
      ended: video.ended, currentTime: video.currentTime, duration: video.duration, error}));
    video.addEventListener('ended', () => report(null));
    video.addEventListener('error', () => report(video.error ? video.error.message || String(video.error.code) : 'error'));
    const start = () => { video.playbackRate = 16; video.play().catch(e => report(String(e))); };
    if (video.readyState >= 1) start(); else video.addEventListener('loadedmetadata', start);
  });
}
</script></body></html>"""


def browser_plays(browser, video_path, work):
    page = os.path.join(work, "video.html")
    with open(page, "w") as f:
        f.write(VIDEO_PAGE % ("file://" + video_path))
    tools = DevTools(browser, work, extra_flags=["--autoplay-policy=no-user-gesture-required"])
    try:
        evaluate = page_evaluator(tools, page, "play")
        result = evaluate("play()")
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", "an exception"))
        return json.loads(result["result"]["value"])
    finally:
        tools.close()


def distinct_starts(folder):
    """The times (ms from the first) of the exported pictures that show
    something new: a video holds exactly these."""
    from PIL import Image
    with open(os.path.join(folder, "frames.csv")) as index:
        rows = list(csv.DictReader(index))
    starts, last = [], None
    for row in rows:
        with Image.open(os.path.join(folder, row["file"])) as png:
            picture = png.convert("RGB").tobytes()
        if picture != last:
            starts.append(float(row["time_ms"]))
            last = picture
    return [t - starts[0] for t in starts]


def check_video(drowsmere, assets, work, name, key_at="6.2", in_browser=True):
    frames = os.path.join(work, "frames-" + name)
    run = subprocess.run([drowsmere, "--dir", assets, "--frames", frames, "--record", name, "--key-at", key_at],
                         cwd=work, capture_output=True, stdin=subprocess.DEVNULL, check=False)
    if run.returncode != 1:
        fail(f"{name}: the show ended with status {run.returncode}: {run.stderr}")
        return
    path = os.path.join(work, name)
    starts = distinct_starts(frames)
    duration = None
    if shutil.which("ffprobe"):
        out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                              "frame=best_effort_timestamp_time,pkt_duration_time:format=duration",
                              "-of", "json", path], capture_output=True, text=True, check=False)
        if out.returncode != 0:
            fail(f"ffprobe cannot read {name}: {out.stderr}")
            return
        info = json.loads(out.stdout)
        pictures = sorted((float(f["best_effort_timestamp_time"]) * 1000, float(f.get("pkt_duration_time", 0)) * 1000)
                          for f in info["frames"])
        times = [start for start, _ in pictures]
        # APNG has no length of its own: it ends with its last frame.
        if "duration" in info["format"]:
            duration = float(info["format"]["duration"]) * 1000
        elif pictures:
            duration = pictures[-1][0] + pictures[-1][1]
        if len(times) != len(starts):
            fail(f"ffprobe: {name} has {len(times)} pictures, the export {len(starts)}")
        elif max(abs(a - b) for a, b in zip(times, starts)) > 1.0:
            fail(f"ffprobe: {name}'s pictures start more than 1 ms away from the export's")
    else:
        print("skipped: ffprobe is not installed")
    if not in_browser:
        return duration
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("skipped: Chromium is not installed")
        return
    try:
        played = browser_plays(browser, path, work)
    except RuntimeError as error:
        fail(f"the browser did not play {name}: {error}")
        return
    if played["error"] or not played["ended"]:
        fail(f"browser: {name} did not play to its end: {played}")
    elif abs(played["currentTime"] - played["duration"]) > 0.001:
        fail(f"browser: {name} stopped at {played['currentTime']} s of {played['duration']} s")
    elif duration is not None and abs(played["duration"] * 1000 - duration) > 1.0:
        fail(f"browser: {name} lasts {played['duration']} s, ffprobe says {duration / 1000} s")
    return duration


def main():
    drowsmere, assets = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([drowsmere, "--dir", assets, "--frames", "frames", "--record", "show.gif"],
                             cwd=work, capture_output=True, stdin=subprocess.DEVNULL, check=False)
        if run.returncode != 1:
            fail(f"the show ended with status {run.returncode}: {run.stderr}")
            return 1
        gif_path = os.path.join(work, "show.gif")
        checked = check_pillow(gif_path, os.path.join(work, "frames"))
        if checked is None:
            return SKIP  # the other players need the expected frames
        pictures, delays = checked
        check_ffmpeg(gif_path, len(pictures), sum(delays))
        check_browser(gif_path, pictures, delays, work)
        # The same run in every format lasts the same, to the millisecond
        # (MP4 keeps the dot clock, the others round once from the start).
        lengths = {name: check_video(drowsmere, assets, work, name) for name in ("show.mp4", "show.webm")}
        # The lossless ones for ffprobe only (browsers play neither as video).
        lengths["show.mkv"] = check_video(drowsmere, assets, work, "show.mkv", in_browser=False)
        if None not in lengths.values() and max(lengths.values()) - min(lengths.values()) > 1.0:
            fail(f"the same run lasts differently by format: {lengths}")
        # The APNG is slow to compress: a shorter run.
        check_video(drowsmere, assets, work, "show.png", key_at="2", in_browser=False)
    if failures:
        return 1
    print("the GIF plays the same in every player found, and the videos to their end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
