#!/usr/bin/env python3
"""How far the animated PNG's frame starts stray from the retraces they
stand for. Records the whole show as an APNG, adds up each frame's delay (a
fraction of two 16-bit numbers) as an exact fraction, and prints the largest
distance of any start from the nearest retrace (800 x 449 dots at
25.175 MHz, counted from the first picture's).
Usage: bench/apng_timing.py [DROWSMERE]   (default: build-bench/drowsmere)"""
import os
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RETRACE = Fraction(800 * 449, 25_175_000)


def frame_delays(path):
    """Each fcTL chunk's delay in seconds, in file order."""
    with open(path, "rb") as f:
        data = f.read()
    delays, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"fcTL":
            numerator, denominator = struct.unpack(">HH", data[at + 8 + 20:at + 8 + 24])
            delays.append(Fraction(numerator, denominator or 100))
        at += 12 + length
    return delays


def main():
    drowsmere = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench", "drowsmere")
    with tempfile.TemporaryDirectory() as work:
        assets = ["--dir", os.path.join(ROOT, "assets")]
        subprocess.run([drowsmere, *assets, "--record", os.path.join(work, "show.apng")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        path = os.path.join(work, "show.apng")
        if not os.path.exists(path):
            sys.exit("the recording was not made")
        delays = frame_delays(path)
    starts, at = [], Fraction(0)
    for delay in delays:
        starts.append(at)
        at += delay
    stray = max(abs(s - round(s / RETRACE) * RETRACE) for s in starts)
    print(f"{len(starts)} APNG frames, {float(at):.6f} s")
    print(f"  largest distance of a start from its retrace: {float(stray) * 1e6:.3f} us")


if __name__ == "__main__":
    main()
