#!/usr/bin/env bash
# drowsmere-picture on 12-megapixel photos, each run whole: CPU time (user +
# system, median of RUNS), wall time (median), peak resident memory
# (largest), and the PSNR of its colour picture against the photo, against
# the goals of at most 0.5 s CPU and 64 MiB. BASELINE=PATH/TO/drowsmere-picture measures
# another build of the converter beside it (an older one, say) and checks
# the picture is within 0.2 dB of that one's.
# The photos are made once into the build folder from scikit-image's (Debian's
# python3-skimage), enlarged with a camera's grain: two of 4000x3000 (4:3, all
# of each used) and one of 4242x2828 (3:2, its sides cut off).
# Usage: bench/converter_speed.sh   (RUNS=N for more runs; default 5)
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${RUNS:-5}
python=/usr/bin/python3
helper=$root/bench/converter_speed.py

release_build "build photos" drowsmere-picture

photos=$build/converter-photos
skimage=/usr/lib/python3/dist-packages/skimage/data
mkdir -p "$photos"
[[ -f $photos/coffee_4000x3000.jpg ]] || "$python" "$helper" make "$skimage/coffee.png" 4000 3000 "$photos/coffee_4000x3000.jpg"
[[ -f $photos/chelsea_4242x2828.jpg ]] || "$python" "$helper" make "$skimage/chelsea.png" 4242 2828 "$photos/chelsea_4242x2828.jpg"
[[ -f $photos/motorcycle_4000x3000.jpg ]] ||
    "$python" "$helper" make "$skimage/motorcycle_left.png" 4000 3000 "$photos/motorcycle_4000x3000.jpg"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

# measure CONVERTER PHOTO: prints cpu_s wall_s peak_MiB psnr_dB. The times
# are of the converter as a user runs it (this one then also chooses the
# tone); the PSNR is of its colour picture, which is what an older build made.
measure() {
    local run
    : >"$work/times"
    for ((run = 0; run < runs; ++run)); do
        /usr/bin/time -f '%U %S %e %M' -o "$work/time" "$1" "$2" "$work/out.pcx" 2>"$work/said" ||
            { cat "$work/said" >&2; return 1; }
        cat "$work/time" >>"$work/times"
    done
    local cpu wall peak
    cpu=$(awk '{ printf "%.3f\n", $1 + $2 }' "$work/times" | median)
    wall=$(awk '{ print $3 }' "$work/times" | median)
    peak=$(awk '$4 > m { m = $4 } END { printf "%.1f", m / 1024 }' "$work/times")
    "$1" --tone colour "$2" "$work/out.pcx"
    echo "$cpu $wall $peak $("$python" "$helper" psnr "$2" "$work/out.pcx")"
}

printf 'drowsmere-picture on 12-megapixel photos (%s runs; load %s; %s)\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(date -u +%F)"
printf '%-24s %-9s %7s %7s %9s %8s  %s\n' photo converter cpu_s wall_s peak_MiB psnr_dB verdict
failures=0
for photo in "$photos"/*.jpg; do
    name=$(basename "$photo")
    read -r cpu wall peak psnr < <(measure "$build/drowsmere-picture" "$photo")
    verdict=ok
    awk -v c="$cpu" 'BEGIN { exit !(c > 0.5) }' && verdict="CPU OVER 0.5 s"
    awk -v p="$peak" 'BEGIN { exit !(p > 64) }' && verdict="MEMORY OVER 64 MiB"
    if [[ -n ${BASELINE:-} ]]; then
        read -r bcpu bwall bpeak bpsnr < <(measure "$BASELINE" "$photo")
        printf '%-24s %-9s %7s %7s %9s %8s\n' "$name" baseline "$bcpu" "$bwall" "$bpeak" "$bpsnr"
        awk -v a="$psnr" -v b="$bpsnr" 'BEGIN { exit !(a < b - 0.2) }' && verdict="PICTURE WORSE by over 0.2 dB"
        verdict="$verdict (CPU x$(awk -v a="$cpu" -v b="$bcpu" 'BEGIN { printf "%.2f", a / b }'), PSNR $(awk -v a="$psnr" -v b="$bpsnr" 'BEGIN { printf "%+.2f", a - b }') dB)"
    fi
    [[ $verdict == ok* ]] || failures=$((failures + 1))
    printf '%-24s %-9s %7s %7s %9s %8s  %s\n' "$name" this "$cpu" "$wall" "$peak" "$psnr" "$verdict"
done
((failures == 0)) || { echo "$failures photo(s) missed their goal" >&2; exit 1; }
