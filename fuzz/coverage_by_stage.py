#!/usr/bin/python3
"""Sums the edges a libFuzzer run covered by the stage of the conversion
their code belongs to, from the report -print_coverage=1 prints at exit:

    build-fuzz/picture_fuzz -print_coverage=1 ... 2>log; fuzz/coverage_by_stage.py log

Each line of the report names a function, its covered and total edges, and
its source file; the file decides the stage."""
import re
import sys
from collections import defaultdict

# (stage, pattern on the source path), first match wins. The decoders'
# sources are where the fuzz build unpacked Debian's packages.
STAGES = [
    ("zlib", r"/decoder-sources/zlib/"),
    ("libpng", r"/decoder-sources/libpng[^/]*/"),
    ("libjpeg-turbo", r"/decoder-sources/libjpeg-turbo/"),
    ("decode (ours)", r"/picture/(picture_decode|png_decode|png_chunks|jpeg_decode|photo_orientation)\.(cpp|h)$"),
    ("fit", r"/picture/(screen_fit|rgb_image)\.(cpp|h)$"),
    ("colours", r"/picture/(colour_quantize|palette_remap|show_picture|liq_handles)\.(cpp|h)$"),
    ("tone", r"/picture/tone_ramp\.(cpp|h)$"),
    ("PCX written", r"(/tools/pcx_writer|/picture/convert_picture)\.(cpp|h)$"),
    ("PCX read back", r"/src/(toolkit|pc)/"),
    ("harness", r"/fuzz/"),
]
LINE = re.compile(r"^(UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) .* (\S+):\d+$")


def stage_of(path):
    for stage, pattern in STAGES:
        if re.search(pattern, path):
            return stage
    return "other (library headers)"


def main(paths):
    covered, total, functions = defaultdict(int), defaultdict(int), defaultdict(int)
    for path in paths:
        with open(path, errors="replace") as log:
            for line in log:
                match = LINE.match(line.rstrip("\n"))
                if not match:
                    continue
                stage = stage_of(match.group(4))
                covered[stage] += int(match.group(2))
                total[stage] += int(match.group(3))
                functions[stage] += 0 if match.group(1) else 1
    if not total:
        sys.exit("coverage_by_stage.py: no COVERED_FUNC lines (run the fuzzer with -print_coverage=1)")
    order = [stage for stage, _ in STAGES] + ["other (library headers)"]
    print(f"{'stage':<26}{'edges covered':>14}{'of':>8}{'functions reached':>19}")
    for stage in order:
        if total[stage]:
            print(f"{stage:<26}{covered[stage]:>14}{total[stage]:>8}{functions[stage]:>19}")
    print(f"{'all':<26}{sum(covered.values()):>14}{sum(total.values()):>8}{sum(functions.values()):>19}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: coverage_by_stage.py LOG...")
    main(sys.argv[1:])
