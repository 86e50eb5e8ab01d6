#!/usr/bin/python3
"""Helpers for converter_speed.sh.

  make SOURCE WIDTH HEIGHT OUT.jpg  a photo-like picture of WIDTH x HEIGHT:
      SOURCE's largest part of that shape, enlarged with Lanczos, with a
      camera's grain (seeded, so every run makes the same file), as a JPEG
      of quality 92 (4:2:0), as cameras save them.
  psnr PHOTO PICTURE.pcx            PSNR in dB of the converted picture, as
      the VGA shows it, against the photo's largest centred 4:3 part resized
      to 320x200 at full size with Pillow's Lanczos: a reference that shares
      no code with the converter.
"""
import math
import sys

import numpy as np
from PIL import Image


def centred_part(image, width, height):
    w, h = image.size
    if w * height > h * width:
        part = h * width // height
        return image.crop(((w - part) // 2, 0, (w - part) // 2 + part, h))
    part = w * height // width
    return image.crop((0, (h - part) // 2, w, (h - part) // 2 + part))


def make(source, width, height, out):
    image = centred_part(Image.open(source).convert("RGB"), width, height)
    big = np.asarray(image.resize((width, height), Image.LANCZOS), dtype=np.float32)
    big += np.random.default_rng(12).normal(0.0, 4.0, big.shape).astype(np.float32)
    Image.fromarray(np.clip(big + 0.5, 0, 255).astype(np.uint8)).save(out, quality=92)


def psnr(photo, picture):
    reference = centred_part(Image.open(photo).convert("RGB"), 4, 3).resize((320, 200), Image.LANCZOS)
    a = np.asarray(reference, dtype=np.float64)
    b = np.asarray(Image.open(picture).convert("RGB"), dtype=np.float64)
    mse = float(np.mean((a - b) ** 2))
    print("inf" if mse == 0 else f"{10.0 * math.log10(255.0 ** 2 / mse):.3f}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif sys.argv[1] == "psnr":
        psnr(sys.argv[2], sys.argv[3])
    else:
        sys.exit(f"converter_speed.py: unknown command {sys.argv[1]}")
