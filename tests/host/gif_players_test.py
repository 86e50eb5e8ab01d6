#!/usr/bin/env python3
"""A recording of the show as three independent players see it: Pillow,
ffmpeg and a browser (headless Chromium), against the frame export of the
same run. Usage: gif_players_test.py DROWSMERE ASSETS_DIR  (exit 77: skipped)"""
import base64
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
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


def check_pillow(gif_path, frames_dir):
    try:
        from PIL import Image
    except ImportError:
        print("skipped: Pillow is not installed")
        return None

    def png_on_gif_screen(path):
        with Image.open(path) as png:
            picture = png.convert("RGB")
            return picture.resize((640, 400), Image.NEAREST).tobytes()

    pictures, delays = expected_frames(frames_dir, png_on_gif_screen)
    with Image.open(gif_path) as gif:
        if gif.size != (640, 400):
            fail(f"Pillow: the GIF is {gif.size}, not 640x400")
        if gif.n_frames != len(pictures):
            fail(f"Pillow: {gif.n_frames} frames, the export makes {len(pictures)}")
        got_delays = []
        for i in range(min(gif.n_frames, len(pictures))):
            gif.seek(i)
            got_delays.append(round(gif.info.get("duration", 0) / 10))
            if gif.convert("RGB").tobytes() != pictures[i]:
                fail(f"Pillow: frame {i} shows other colours than the exported frame")
        if got_delays[:-1] != delays[: len(got_delays) - 1]:
            fail(f"Pillow: delays {got_delays[:-1][:20]}... differ from {delays[:20]}...")
    return pictures, delays + [got_delays[-1]]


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


BROWSER_PAGE = """<html><body><pre id=out>pending</pre>
<script id=gif type=text/plain>%s</script>
<script>
(async () => {
  const out = document.getElementById('out');
  const probes = %s;
  try {
    const bytes = Uint8Array.from(atob(document.getElementById('gif').textContent), c => c.charCodeAt(0));
    const decoder = new ImageDecoder({data: bytes, type: 'image/gif'});
    await decoder.tracks.ready;
    const count = decoder.tracks.selectedTrack.frameCount;
    const canvas = new OffscreenCanvas(640, 400);
    const context = canvas.getContext('2d');
    const frames = [];
    for (let i = 0; i < count; ++i) {
      const result = await decoder.decode({frameIndex: i});
      const image = result.image;
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, 640, 400).data;
      frames.push({w: image.displayWidth, h: image.displayHeight, us: image.duration,
                   probes: probes.map(([x, y]) => Array.from(pixels.slice((y * 640 + x) * 4, (y * 640 + x) * 4 + 3)))});
      image.close();
    }
    out.textContent = JSON.stringify(frames);
  } catch (e) { out.textContent = 'error ' + e; }
})();
</script></body></html>"""


def check_browser(gif_path, pictures, delays, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("skipped: Chromium is not installed")
        return
    probes = [(x, y) for y in range(5, 400, 50) for x in range(7, 640, 80)]
    with open(gif_path, "rb") as gif:
        data = base64.b64encode(gif.read()).decode()
    page = os.path.join(work, "page.html")
    with open(page, "w") as f:
        f.write(BROWSER_PAGE % (data, json.dumps(probes)))
    out = subprocess.run(
        [browser, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         f"--user-data-dir={os.path.join(work, 'profile')}", "--virtual-time-budget=20000",
         "--dump-dom", "file://" + page],
        capture_output=True, text=True, timeout=120, check=False)
    text = out.stdout
    start = text.find("<pre id=\"out\">")
    if start < 0:
        fail(f"the browser printed no page: {out.stderr[-500:]}")
        return
    result = text[start + len("<pre id=\"out\">"): text.find("</pre>", start)]
    if not result.startswith("["):
        fail(f"the browser did not decode the GIF: {result}")
        return
    frames = json.loads(result)
    if len(frames) != len(pictures):
        fail(f"browser: {len(frames)} frames, not {len(pictures)}")
    for i, (frame, picture) in enumerate(zip(frames, pictures)):
        if (frame["w"], frame["h"]) != (640, 400):
            fail(f"browser: frame {i} is {frame['w']}x{frame['h']}")
        if i < len(delays) and frame["us"] != delays[i] * 10_000:
            fail(f"browser: frame {i} lasts {frame['us']} us, not {delays[i] * 10_000}")
        for (x, y), colour in zip(probes, frame["probes"]):
            at = (y * 640 + x) * 3
            if list(picture[at:at + 3]) != colour:
                fail(f"browser: frame {i} at ({x}, {y}) shows {colour}, not {list(picture[at:at + 3])}")
                break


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
    if failures:
        return 1
    print("the GIF plays the same in every player found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
