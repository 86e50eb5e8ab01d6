#!/usr/bin/env python3
"""Draws dusk.png, the picture example's 320x200 picture: a mere at dusk,
hills against a sky going from night to sunset, the sun half set and its
light broken up on the water. Run it again only to change the picture; the
PNG it writes is committed, and the build converts it.

    python3 make_picture.py          # writes dusk.png beside this script
"""
import math
import pathlib

from PIL import Image

WIDTH, HEIGHT = 320, 200
HORIZON = 118            # where the water starts
SUN_X, SUN_R = 214, 26   # the sun sits on the horizon


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def sky(y):
    """Night blue at the top, through violet, to orange at the horizon."""
    t = y / HORIZON
    if t < 0.55:
        return mix((12, 14, 48), (96, 48, 112), t / 0.55)
    return mix((96, 48, 112), (250, 150, 70), (t - 0.55) / 0.45)


def ridge(x, base, waves):
    return base - sum(a * math.sin(x / p + s) for a, p, s in waves)


def colour_at(x, y):
    far = ridge(x, 104, [(9, 37, 0.4), (5, 17, 2.0)])
    near = ridge(x, 114, [(7, 29, 3.1), (3, 11, 1.2)])
    if y < HORIZON:
        if y >= near:
            return (26, 16, 34)
        if y >= far:
            return mix((70, 40, 80), (44, 26, 58), (y - far) / 20)
        d = math.hypot(x - SUN_X, y - HORIZON)
        if d < SUN_R:
            return mix((255, 236, 150), (255, 170, 60), d / SUN_R)
        glow = max(0.0, 1 - (d - SUN_R) / 70)
        return mix(sky(y), (255, 190, 110), glow * glow * 0.6)
    # The water: the sky mirrored and darkened, with the sun's path in strips
    # that thin out toward the shore.
    depth = y - HORIZON
    colour = mix(sky(HORIZON - 1 - depth * 1.4), (10, 12, 36), depth / 90)
    ripple = math.sin(depth * depth / 9.0 + x / 7.0)
    half_path = SUN_R * (1 + depth / 40)
    if abs(x - SUN_X) < half_path and ripple > 0.2 + depth / 120:
        colour = mix(colour, (255, 200, 110), 0.8 - depth / 160)
    elif ripple > 0.93:
        colour = mix(colour, (255, 255, 255), 0.15)
    return colour


def main():
    image = Image.new("RGB", (WIDTH, HEIGHT))
    image.putdata([colour_at(x, y) for y in range(HEIGHT) for x in range(WIDTH)])
    image.save(pathlib.Path(__file__).with_name("dusk.png"), optimize=True)


if __name__ == "__main__":
    main()
