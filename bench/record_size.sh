#!/usr/bin/env bash
# A recording of the whole show at a size of the user's own (--record-size)
# on the virtual clock: per format the file's size, the wall time (median of
# RUNS) and the peak resident memory (largest of the runs).
# Usage: bench/record_size.sh   (SIZE=WxH, default 1440x1080; FORMATS="mp4 gif";
# RUNS=N, default 3)
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
size=${SIZE:-1440x1080}
runs=${RUNS:-3}
release_build build drowsmere

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "The whole show at --record-size $size ($runs runs; load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-6s %10s %8s %8s\n' format "size MB" "wall s" "peak MB"
for format in ${FORMATS:-mp4 gif}; do
    : >"$work/times"
    for _ in $(seq "$runs"); do
        rm -f "$work/show.$format"
        /usr/bin/time -f '%e %M' -a -o "$work/times" "$build/drowsmere" --dir "$root/assets" \
            --record "$work/show.$format" --record-size "$size" >/dev/null 2>&1 || true
    done
    [[ -s "$work/show.$format" ]] || { echo "  $format: no recording was made" >&2; exit 1; }
    wall=$(grep -v '^Command' "$work/times" | cut -d' ' -f1 | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    peak=$(grep -v '^Command' "$work/times" | cut -d' ' -f2 | sort -n | tail -1)
    printf '  %-6s %10.1f %8s %8.0f\n' "$format" "$(stat -c %s "$work/show.$format" | awk '{ print $1 / 1e6 }')" "$wall" "$((peak / 1024))"
done
