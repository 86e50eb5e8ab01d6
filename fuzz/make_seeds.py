#!/usr/bin/python3
"""Writes the picture fuzzer's seeds: small PNGs and JPEGs of every kind the
converter takes or refuses, each a few hundred bytes (the fuzzer runs with
-max_len=4096).

    fuzz/make_seeds.py [FOLDER]          (default: fuzz/corpus/picture)
    fuzz/make_seeds.py --lying FOLDER    only the PNGs whose ancillary chunks
                                         claim far more bytes than the file
                                         holds (also among the seeds: each
                                         once cost gigabytes to refuse)

PNGs are written here byte by byte, so that every colour type, bit depth,
filter, interlacing and chunk can be had; JPEGs by Pillow (Debian's
python3-pil), except the one with restart markers, which Pillow cannot make.
"""
import io
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Adam7: (first x, first y, x step, y step) of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data, claimed_length=None):
    length = len(data) if claimed_length is None else claimed_length
    return struct.pack(">I", length) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, filled = bytearray(), 0, 0
    for s in samples:
        bits, filled = (bits << depth) | s, filled + depth
        if filled == 8:
            out.append(bits)
            bits, filled = 0, 0
    if filled:
        out.append(bits << (8 - filled))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_row(kind, row, previous, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i] if previous else 0
        c = previous[i - bpp] if previous and i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - predictor) & 0xFF)
    return bytes(out)


def image_data(pixels, width, height, colour_type, depth):
    """Rows of one (sub)image, filtered with each of the five filters in turn."""
    bpp = max(1, CHANNELS[colour_type] * depth // 8)
    out, previous = bytearray(), None
    for y in range(height):
        row = pack_row([s for x in range(width) for s in pixels(x, y)], depth)
        out += filter_row(y % 5, row, previous, bpp)
        previous = row
    return bytes(out)


def png(width, height, colour_type, depth, pixels, interlaced=False, before=(), after=(), idat_parts=1):
    """`pixels(x, y)` gives a pixel's samples; `before` and `after` are extra
    chunks around the image data."""
    if interlaced:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            w, h = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
            if w > 0 and h > 0:
                raw += image_data(lambda x, y: pixels(x0 + x * dx, y0 + y * dy), w, h, colour_type, depth)
    else:
        raw = image_data(pixels, width, height, colour_type, depth)
    compressed = zlib.compress(raw, 9)
    step = -(-len(compressed) // idat_parts)
    idats = b"".join(chunk(b"IDAT", compressed[i:i + step]) for i in range(0, len(compressed), step))
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0))
    return PNG_SIGNATURE + header + b"".join(before) + idats + b"".join(after) + chunk(b"IEND", b"")


def gradient(channels, depth):
    top = (1 << depth) - 1
    def pixels(x, y):
        grey = [(x * 37 + y * 11) % (top + 1)]
        colour = grey + [(x * 5 + y * 29) % (top + 1), (x * y * 3) % (top + 1)]
        alpha = [top - ((x * 9 + y * 23) % (top + 1))]
        return {1: grey, 2: grey + alpha, 3: colour, 4: colour + alpha}[channels]
    return pixels


def palette_chunks(count, with_alpha):
    colours = b"".join(bytes([(i * 53) % 256, (i * 97) % 256, (i * 151) % 256]) for i in range(count))
    chunks = [chunk(b"PLTE", colours)]
    if with_alpha:
        chunks.append(chunk(b"tRNS", bytes(255 - (i * 40) % 256 for i in range(min(count, 6)))))
    return chunks


def indexed(count):
    return lambda x, y: [(x + y * 3) % count]


def tiff_orientation(orientation):
    """An EXIF (TIFF) block holding one tag: the orientation."""
    return b"MM\x00\x2a" + struct.pack(">IHHHIHHI", 8, 1, 0x0112, 3, 1, orientation, 0, 0)


def icc_profile():
    """A display profile's 128-byte header and an empty tag table."""
    header = bytearray(128)
    struct.pack_into(">I", header, 0, 132)
    header[4:8] = b"none"
    struct.pack_into(">I", header, 8, 0x02100000)
    header[12:16], header[16:20], header[20:24], header[36:40] = b"mntr", b"RGB ", b"XYZ ", b"acsp"
    struct.pack_into(">iii", header, 68, 0xF6D6, 0x10000, 0xD32D)
    return bytes(header) + struct.pack(">I", 0)


def wrong_last_crc(data):
    """The CRC of the chunk before IEND (the last 12 bytes) made wrong."""
    return data[:-16] + bytes(b ^ 0xFF for b in data[-16:-12]) + data[-12:]


def png_seeds():
    rgb = gradient(3, 8)
    ancillary = [
        chunk(b"gAMA", struct.pack(">I", 45455)),
        chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
        chunk(b"sBIT", bytes([5, 6, 5])),
        chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
        chunk(b"tIME", struct.pack(">HBBBBB", 2024, 5, 17, 12, 30, 0)),
        chunk(b"sPLT", b"six\x00\x08" + b"".join(bytes([i * 40, 255 - i * 40, 7, 255]) + b"\x00\x01" for i in range(6))),
        chunk(b"pCAL", b"depth\x00" + struct.pack(">iiBB", 0, 1000, 0, 2) + b"m\x000\x001"),
        chunk(b"sCAL", b"\x011.5\x002.5"),
        chunk(b"bKGD", struct.pack(">HHH", 10, 20, 30)),
    ]
    return {
        "palette.png": png(8, 8, 3, 8, indexed(16), before=palette_chunks(16, True)),
        "palette-2bit.png": png(13, 5, 3, 2, indexed(4), before=palette_chunks(4, False) + [chunk(b"hIST", b"\x00\x01" * 4)]),
        "grey.png": png(16, 4, 0, 8, gradient(1, 8)),
        "grey-1bit.png": png(13, 3, 0, 1, gradient(1, 1)),
        "grey-4bit.png": png(7, 6, 0, 4, gradient(1, 4), before=[chunk(b"tRNS", struct.pack(">H", 3))]),
        "grey-alpha.png": png(6, 6, 4, 8, gradient(2, 8)),
        "rgb.png": png(12, 9, 2, 8, rgb, before=[chunk(b"sRGB", b"\x00")]),
        "rgb-key.png": png(7, 5, 2, 8, rgb, before=[chunk(b"tRNS", struct.pack(">HHH", 0, 5, 0))]),
        "rgba.png": png(10, 10, 6, 8, gradient(4, 8)),
        "deep.png": png(5, 5, 0, 16, gradient(1, 16)),
        "deep-rgb.png": png(6, 4, 2, 16, gradient(3, 16), before=[chunk(b"tRNS", struct.pack(">HHH", 0, 5, 0))]),
        "deep-rgba.png": png(4, 6, 6, 16, gradient(4, 16)),
        "deep-grey-alpha.png": png(3, 7, 4, 16, gradient(2, 16)),
        "interlaced.png": png(9, 7, 2, 8, rgb, interlaced=True),
        "interlaced-palette.png": png(11, 10, 3, 4, indexed(16), interlaced=True, before=palette_chunks(16, True)),
        "interlaced-tiny.png": png(3, 2, 6, 8, gradient(4, 8), interlaced=True),
        "split-idat.png": png(10, 8, 2, 8, rgb, idat_parts=3),
        "text.png": png(4, 4, 2, 8, rgb, before=[
            chunk(b"tEXt", b"Title\x00a small picture"),
            chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"said twice, said twice")),
        ], after=[chunk(b"iTXt", b"Author\x00\x01\x00en\x00Autor\x00" + zlib.compress("Å".encode()))]),
        "icc.png": png(4, 3, 2, 8, rgb, before=[chunk(b"iCCP", b"display\x00\x00" + zlib.compress(icc_profile()))]),
        "exif.png": png(6, 3, 2, 8, rgb, before=[chunk(b"eXIf", tiff_orientation(6))]),
        "chunks.png": png(5, 5, 2, 8, rgb, before=ancillary, after=[chunk(b"prVt", b"private")]),
        "bad-crc.png": wrong_last_crc(png(4, 4, 0, 8, gradient(1, 8))),
        "tall.png": png(1, 300, 0, 8, gradient(1, 8)),
        "wide.png": png(300, 1, 2, 8, rgb),
        "cut.png": png(20, 20, 2, 8, rgb)[:-60],
    }


def lying_pngs():
    """A header, then a chunk that claims far more bytes than follow."""
    start = PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
    seeds = {}
    for kind, body in [(b"tEXt", b"Comment\x00"), (b"zTXt", b"Comment\x00\x00"), (b"iTXt", b"Comment\x00\x00\x00\x00\x00"),
                       (b"sPLT", b"name\x00\x08"), (b"pCAL", b"name\x00"), (b"sCAL", b"\x01")]:
        for claimed in (0x7FFFFFFF, 0x10000000):
            data = start + chunk(kind, body + b"x" * 64, claimed)
            seeds[f"lying-{kind.decode()}-{claimed:x}.png"] = data
    return seeds


def pillow_jpeg(image, **options):
    out = io.BytesIO()
    image.save(out, "JPEG", **options)
    return out.getvalue()


def rgb_image(width, height):
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 37) % 256, (y * 53) % 256, ((x + y) * 17) % 256) for y in range(height) for x in range(width)])
    return image


def exif_orientation(orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    return exif.tobytes()


def restart_jpeg():
    """A grey 32x16 baseline JPEG of flat blocks, a restart marker after every
    two blocks. Its Huffman tables are its own: the DC categories 0-11 in
    four bits each, and the end of block as the only AC code."""
    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
    dc_table = bytes([0x00]) + bytes([0, 0, 0, 12] + [0] * 12) + bytes(range(12))
    ac_table = bytes([0x10]) + bytes([1] + [0] * 15) + b"\x00"
    levels = [0, 40, -40, 100, -100, 7, -128, 127]
    bits, entropy, previous = "", bytearray(), 0

    def flush(pad):
        nonlocal bits
        if pad and len(bits) % 8:
            bits += "1" * (8 - len(bits) % 8)
        while len(bits) >= 8:
            byte = int(bits[:8], 2)
            entropy.append(byte)
            if byte == 0xFF:
                entropy.append(0)
            bits = bits[8:]

    for block, level in enumerate(levels):
        if block and block % 2 == 0:
            flush(True)
            entropy += bytes([0xFF, 0xD0 + (block // 2 - 1) % 8])
            previous = 0
        diff, previous = level - previous, level
        category = abs(diff).bit_length()
        bits += format(category, "04b")
        if category:
            bits += format(diff if diff > 0 else diff + (1 << category) - 1, f"0{category}b")
        bits += "0"  # end of block
    flush(True)
    return (b"\xFF\xD8" + segment(0xDB, b"\x00" + bytes([8] + [16] * 63)) +
            segment(0xC0, struct.pack(">BHHB", 8, 16, 32, 1) + b"\x01\x11\x00") +
            segment(0xC4, dc_table + ac_table) + segment(0xDD, struct.pack(">H", 2)) +
            segment(0xDA, b"\x01\x01\x00\x00\x3F\x00") + bytes(entropy) + b"\xFF\xD9")


def jpeg_seeds():
    baseline = pillow_jpeg(rgb_image(16, 16), quality=75)
    return {
        "baseline.jpg": baseline,
        "subsampled.jpg": pillow_jpeg(rgb_image(17, 13), quality=60, subsampling=1),
        "full-chroma.jpg": pillow_jpeg(rgb_image(9, 11), quality=90, subsampling=0),
        "progressive.jpg": pillow_jpeg(rgb_image(24, 8), quality=70, progressive=True),
        "progressive-grey.jpg": pillow_jpeg(rgb_image(8, 16).convert("L"), progressive=True),
        "optimized.jpg": pillow_jpeg(rgb_image(12, 12), optimize=True),
        "grey.jpg": pillow_jpeg(rgb_image(8, 24).convert("L"), quality=80),
        "turned.jpg": pillow_jpeg(rgb_image(16, 8), exif=exif_orientation(6)),
        "transposed.jpg": pillow_jpeg(rgb_image(8, 16), exif=exif_orientation(5)),
        "markers.jpg": pillow_jpeg(rgb_image(8, 8), comment=b"a comment", icc_profile=icc_profile(), dpi=(72, 72)),
        "cmyk.jpg": pillow_jpeg(Image.new("CMYK", (8, 8), (10, 200, 30, 40))),
        "restart.jpg": restart_jpeg(),
        # Ends halfway through its pixels.
        "cut.jpg": baseline[:(baseline.rindex(b"\xFF\xDA") + len(baseline)) // 2],
    }


def main(argv):
    lying = len(argv) > 1 and argv[1] == "--lying"
    if lying and len(argv) != 3:
        sys.exit("usage: make_seeds.py --lying FOLDER")
    default = Path(__file__).resolve().parent / "corpus" / "picture"
    folder = Path(argv[2] if lying else argv[1] if len(argv) > 1 else default)
    folder.mkdir(parents=True, exist_ok=True)
    seeds = lying_pngs() if lying else {**png_seeds(), **jpeg_seeds(), **lying_pngs()}
    for name, data in sorted(seeds.items()):
        if len(data) >= 4096:
            sys.exit(f"make_seeds.py: {name} is {len(data)} bytes, more than the fuzzer's 4096")
        (folder / name).write_bytes(data)
    print(f"wrote {len(seeds)} seeds to {folder}")


if __name__ == "__main__":
    main(sys.argv)
