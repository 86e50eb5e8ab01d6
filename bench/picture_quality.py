#!/usr/bin/python3
"""Measures drowsmere-picture on real photos (run by picture_quality.sh).

For each photo and each tone: the PSNR of the converted 320x200 picture, as
the VGA shows it, against the photo resized the same way, beside pngquant's
at the same number of colours (the peer for the still picture); the hue
drift through the show's brightening, computed here from the picture file
alone; and the show's brighten stage played on the picture (the mean
lightness of the top 140 rows before and after its 32 frames, and whether
it rose at every one). The tone the converter chooses when none is asked
for is marked.
"""
import csv
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

COLOURS = 176          # the picture's entries, 46-221
BRIGHTEN_ROWS = 140
BRIGHTEN_FRAMES = 32
DRIFT_STEPS = 4
TONES = ("colour", "gray", "sepia", "blue", "green", "own")


def lab(rgb):
    """CIE L*a*b* (D65) of 8-bit sRGB colours, an array of them."""
    c = np.asarray(rgb, dtype=np.float64) / 255.0
    linear = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    to_xyz = np.array([[0.4124564, 0.3575761, 0.1804375],
                       [0.2126729, 0.7151522, 0.0721750],
                       [0.0193339, 0.1191920, 0.9503041]])
    xyz = linear @ to_xyz.T / np.array([0.95047, 1.0, 1.08883])
    delta = 6.0 / 29.0
    f = np.where(xyz > delta ** 3, np.cbrt(xyz), xyz / (3 * delta * delta) + 4.0 / 29.0)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def hue_drift(picture_pcx):
    """Mean a*b* distance, over the brightened rows, between each pixel's
    colour and its colour DRIFT_STEPS brightening steps later."""
    picture = Image.open(picture_pcx)
    seen = lab(np.array(picture.getpalette()[:768]).reshape(256, 3))
    pixels = np.asarray(picture)[:BRIGHTEN_ROWS].ravel().astype(int)
    later = np.minimum(pixels + DRIFT_STEPS, 255)
    return float(np.mean(np.hypot(*(seen[later, 1:] - seen[pixels, 1:]).T)))


def psnr(a, b):
    pa = np.asarray(a.convert("RGB"), dtype=np.float64)
    pb = np.asarray(b.convert("RGB"), dtype=np.float64)
    mse = float(np.mean((pa - pb) ** 2))
    return float("inf") if mse == 0 else 10.0 * math.log10(255.0 ** 2 / mse)


def pngquant(fitted_png, out_png, dither, dac_bits=False):
    args = ["pngquant", str(COLOURS), "--speed", "4", "--force", "--output", out_png]
    if not dither:
        args.append("--nofs")
    if dac_bits:
        args += ["--posterize", "2"]  # colours of 6 bits a component, as the DAC has
    subprocess.run(args + [fitted_png], check=True)
    return Image.open(out_png)


def srgb_lightness(rgb):
    return lab(rgb)[..., 0]


def brighten_summary(show, picture_pcx, work):
    """The mean L* of the top rows before and after the brighten stage as the
    show plays it, and whether it rose at every frame."""
    run = tempfile.mkdtemp(dir=work)
    folder = os.path.join(run, "show")
    os.makedirs(folder)
    with open(picture_pcx, "rb") as src, open(os.path.join(folder, "eye.dat"), "wb") as dst:
        dst.write(src.read())
    frames = os.path.join(run, "frames")
    subprocess.run([show, "--frames", frames, "--dir", folder], check=False,
                   stdout=subprocess.DEVNULL, env={k: v for k, v in os.environ.items()
                                                   if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    top = np.asarray(Image.open(picture_pcx))[:BRIGHTEN_ROWS]
    wanted = {np.minimum(top.astype(int) + k, 255).astype(np.uint8).tobytes(): k
              for k in range(1, BRIGHTEN_FRAMES + 1)}
    found = {}
    with open(os.path.join(frames, "frames.csv")) as index:
        for row in csv.DictReader(index):
            if row["mode"] != "13h":
                continue
            frame = Image.open(os.path.join(frames, row["file"]))
            k = wanted.get(np.asarray(frame)[:BRIGHTEN_ROWS].tobytes())
            if k and k not in found:
                found[k] = float(np.mean(srgb_lightness(np.asarray(frame.convert("RGB"))[:BRIGHTEN_ROWS])))
    means = [found.get(k) for k in range(1, BRIGHTEN_FRAMES + 1)]
    start = float(np.mean(srgb_lightness(np.asarray(Image.open(picture_pcx).convert("RGB"))[:BRIGHTEN_ROWS])))
    series = [start] + means
    rises = all(m is not None for m in means) and all(y > x for x, y in zip(series, series[1:]))
    shown = means[-1] if means[-1] is not None else float("nan")
    return f"{start:5.1f} -> {shown:5.1f}  {'yes' if rises else 'NO'}"


def default_tone(converter, photo, out_pcx):
    """The tone the converter chooses, from the line it says."""
    said = subprocess.run([converter, photo, out_pcx], check=True, capture_output=True, text=True).stderr
    match = re.search(r": in (?:tone )?(\w+)", said)
    if not match:
        sys.exit(f"picture_quality.py: the converter did not say its tone: {said!r}")
    return match.group(1)


def main():
    build, photos = sys.argv[1], sys.argv[2:]
    converter = os.path.join(build, "drowsmere-picture")
    fitter = os.path.join(build, "bench", "fit_for_benchmark")
    show = os.path.join(build, "drowsmere")
    print("PSNR in dB against the photo resized to 320x200, beside pngquant at 176 colours, 8 bits")
    print("a component (pngq8) and, as the VGA's DAC, 6 (pngq6, --posterize 2); drift: the mean a*b*")
    print(f"distance over rows 0-139 between each pixel's colour and its colour {DRIFT_STEPS} brightening")
    print("steps later; brighten: the mean L* of rows 0-139 before and after the show's 32 frames,")
    print("and whether it rose at every frame. * the tone chosen without --tone.")
    print(f"{'photo':22s}  {'tone':12s} {'ours':>6s}  {'pngq8':>6s}  {'diff':>6s}  {'pngq6':>6s}  {'diff':>6s}"
          f"  {'drift':>6s}  brighten")
    worst = worst_dac = 0.0
    for photo in photos:
        name = os.path.basename(photo)
        with tempfile.TemporaryDirectory() as work:
            fitted = os.path.join(work, "fitted.png")
            subprocess.run([fitter, photo, fitted], check=True)
            source = Image.open(fitted)
            default_pcx = os.path.join(work, "default.pcx")
            chosen = default_tone(converter, photo, default_pcx)
            peers = {}
            for dither in (True, False):
                theirs = psnr(pngquant(fitted, os.path.join(work, "pngquant.png"), dither), source)
                theirs6 = psnr(pngquant(fitted, os.path.join(work, "pngquant6.png"), dither, dac_bits=True), source)
                peers[dither] = (theirs, theirs6)
            for tone, dither in [(t, True) for t in TONES] + [("colour", False)]:
                ours_pcx = os.path.join(work, f"{tone}-{dither}.pcx")
                subprocess.run([converter, "--tone", tone] + ([] if dither else ["--no-dither"]) + [photo, ours_pcx],
                               check=True)
                ours = psnr(Image.open(ours_pcx), source)
                theirs, theirs6 = peers[dither]
                label = tone if dither else "colour, flat"
                mark = "*" if dither and tone == chosen else " "
                if dither and tone == chosen:
                    with open(ours_pcx, "rb") as a, open(default_pcx, "rb") as b:
                        if a.read() != b.read():
                            sys.exit(f"picture_quality.py: {name}: the default is not the {tone} picture")
                if tone == "colour":
                    worst = max(worst, theirs - ours)
                    worst_dac = max(worst_dac, theirs6 - ours)
                print(f"{name:22s} {mark}{label:12s} {ours:6.2f}  {theirs:6.2f}  {ours - theirs:+6.2f}"
                      f"  {theirs6:6.2f}  {ours - theirs6:+6.2f}  {hue_drift(ours_pcx):6.2f}  "
                      f"{brighten_summary(show, ours_pcx, work) if dither else ''}", flush=True)
    print(f"colour's largest shortfall against pngquant: {worst:.2f} dB at 8 bits, {worst_dac:.2f} dB at 6")


if __name__ == "__main__":
    main()
