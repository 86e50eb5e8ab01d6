#!/usr/bin/python3
"""Measures drowsmere-picture on real photos (run by picture_quality.sh).

For each photo: the PSNR of the converted 320x200 picture, as the VGA shows
it, against the photo resized the same way, beside pngquant's at the same
number of colours; and the show's brighten stage played on the picture:
the mean lightness of the top 140 rows at each of its 32 frames.
"""
import csv
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

COLOURS = 176          # the picture's entries, 46-221
BRIGHTEN_ROWS = 140
BRIGHTEN_FRAMES = 32


def srgb_lightness(r, g, b):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)
    return 116.0 * y ** (1.0 / 3.0) - 16.0 if y > 216.0 / 24389.0 else 24389.0 / 27.0 * y


def psnr(a, b):
    pa, pb = a.convert("RGB").tobytes(), b.convert("RGB").tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(pa, pb)) / len(pa)
    return float("inf") if mse == 0 else 10.0 * math.log10(255.0 ** 2 / mse)


def pngquant(fitted_png, out_png, dither, dac_bits=False):
    args = ["pngquant", str(COLOURS), "--speed", "4", "--force", "--output", out_png]
    if not dither:
        args.append("--nofs")
    if dac_bits:
        args += ["--posterize", "2"]  # colours of 6 bits a component, as the DAC has
    subprocess.run(args + [fitted_png], check=True)
    return Image.open(out_png)


def brighten_lightness(show, picture_pcx, work):
    """The mean lightness of the top rows at each brighten frame, as shown."""
    run = tempfile.mkdtemp(dir=work)
    folder = os.path.join(run, "show")
    os.makedirs(folder)
    with open(picture_pcx, "rb") as src, open(os.path.join(folder, "eye.dat"), "wb") as dst:
        dst.write(src.read())
    frames = os.path.join(run, "frames")
    subprocess.run([show, "--frames", frames, "--dir", folder], check=False,
                   stdout=subprocess.DEVNULL, env={k: v for k, v in os.environ.items()
                                                   if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    top = list(Image.open(picture_pcx).getdata())[:320 * BRIGHTEN_ROWS]
    wanted = {tuple(min(p + k, 255) for p in top): k for k in range(1, BRIGHTEN_FRAMES + 1)}
    found = {}
    with open(os.path.join(frames, "frames.csv")) as index:
        for row in csv.DictReader(index):
            if row["mode"] != "13h":
                continue
            frame = Image.open(os.path.join(frames, row["file"]))
            k = wanted.get(tuple(list(frame.getdata())[:320 * BRIGHTEN_ROWS]))
            if k and k not in found:
                rgb = list(frame.convert("RGB").getdata())[:320 * BRIGHTEN_ROWS]
                found[k] = sum(srgb_lightness(*p) for p in rgb) / len(rgb)
    return [found.get(k) for k in range(1, BRIGHTEN_FRAMES + 1)]


def brighten_summary(show, picture_pcx, work):
    """The mean L* before and after the brightening, and whether it rose at every frame."""
    means = brighten_lightness(show, picture_pcx, work)
    top = list(Image.open(picture_pcx).convert("RGB").getdata())[:320 * BRIGHTEN_ROWS]
    start = sum(srgb_lightness(*p) for p in top) / len(top)
    series = [start] + means
    rises = all(m is not None for m in means) and all(y > x for x, y in zip(series, series[1:]))
    shown = means[-1] if means[-1] is not None else float("nan")
    text = f"{start:5.1f} -> {shown:5.1f}  {'yes' if rises else 'NO'}"
    if not rises:
        text += "  " + " ".join("-" if m is None else f"{m:.1f}" for m in means)
    return text


def main():
    build, photos = sys.argv[1], sys.argv[2:]
    converter = os.path.join(build, "drowsmere-picture")
    fitter = os.path.join(build, "bench", "fit_for_benchmark")
    show = os.path.join(build, "drowsmere")
    print("PSNR in dB against the photo resized to 320x200; pngquant at 176 colours, 8 bits a component")
    print("and, as the VGA's DAC, 6 (--posterize 2); brighten: the mean L* of rows 0-139 before and after")
    print("its 32 frames, and whether it rose at every frame (in colour, and with --tone sepia and own).")
    print("photo                 dither  ours    pngquant  diff    pngquant-6  diff    brighten")
    worst = worst_dac = 0.0
    for photo in photos:
        name = os.path.basename(photo)
        with tempfile.TemporaryDirectory() as work:
            fitted = os.path.join(work, "fitted.png")
            subprocess.run([fitter, photo, fitted], check=True)
            source = Image.open(fitted)
            for dither in (True, False):
                ours_pcx = os.path.join(work, "ours.pcx")
                subprocess.run([converter] + ([] if dither else ["--no-dither"]) + [photo, ours_pcx], check=True)
                ours = Image.open(ours_pcx)
                theirs = pngquant(fitted, os.path.join(work, "pngquant.png"), dither)
                theirs6 = pngquant(fitted, os.path.join(work, "pngquant6.png"), dither, dac_bits=True)
                a, b, c = psnr(ours, source), psnr(theirs, source), psnr(theirs6, source)
                worst = max(worst, b - a)
                worst_dac = max(worst_dac, c - a)
                line = (f"{name:20s}  {'on ' if dither else 'off'}     {a:6.2f}  {b:6.2f}   {a - b:+5.2f}"
                        f"   {c:6.2f}     {a - c:+5.2f}")
                if dither:
                    line += "    " + brighten_summary(show, ours_pcx, work)
                print(line, flush=True)
            # Tones' brightening, beside the colours'.
            for tone in ("sepia", "own"):
                toned_pcx = os.path.join(work, "toned.pcx")
                subprocess.run([converter, "--tone", tone, photo, toned_pcx], check=True)
                print(f"{name:20s}  {tone:5s}  {'':50s}{brighten_summary(show, toned_pcx, work)}", flush=True)
    print(f"largest shortfall against pngquant: {worst:.2f} dB at 8 bits, {worst_dac:.2f} dB at 6")


if __name__ == "__main__":
    main()
