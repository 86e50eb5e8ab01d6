#!/usr/bin/env bash
# What hostile and large inputs cost drowsmere-picture: each run whole, its
# wall time (median of RUNS) and peak resident memory, against the goals:
#   - every input costs at most 64 MiB + 6 bytes a pixel its header declares
#     (the file's own bytes, which are read whole, are shown beside it);
#   - a file that lies (a chunk longer than the file, data that ends early)
#     is refused in under 50 ms;
#   - a progressive JPEG costs a few times its baseline twin at most, and
#     one of too many scans is refused for no more than that.
# The inputs (some 8192 x 8192) are made once into the build folder.
# Usage: bench/picture_inputs.sh   (RUNS=N for more runs)
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${RUNS:-3}

release_build build drowsmere-picture hostile_inputs
converter=$build/drowsmere-picture
inputs=$build/hostile-inputs
if [[ ! -f $inputs/inputs.tsv || $build/bench/hostile_inputs -nt $inputs/inputs.tsv ]]; then
    rm -rf "$inputs"
    echo "Making the inputs in $inputs (a minute or two)..." >&2
    "$build/bench/hostile_inputs" "$inputs" 2>/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure FILE: sets status, wall_ms (median of $runs) and peak_kib (largest).
measure() {
    local times=() run start end
    peak_kib=0
    for ((run = 0; run < runs; ++run)); do
        start=$(date +%s%N)
        status=0
        /usr/bin/time -f %M -o "$work/rss" "$converter" "$1" "$work/out.pcx" 2>"$work/err" || status=$?
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
        local kib
        kib=$(tail -n 1 "$work/rss")
        ((kib > peak_kib)) && peak_kib=$kib
        rm -f "$work/out.pcx"
    done
    wall_ms=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    # /usr/bin/time notes a non-zero status on its output's first line.
    status_line=$(grep -v '^Command exited' "$work/err" | head -n 1 || true)
}

declare -A wall peak
failures=0
printf 'drowsmere-picture on hostile inputs (%s runs; load %s; %s)\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(date -u +%F)"
printf '%-34s %10s %10s %-7s %8s %8s %8s  %s\n' input declares file result wall_ms peak_MiB goal_MiB verdict
while IFS=$'\t' read -r name pixels kind expect; do
    measure "$inputs/$name"
    bytes=$(stat -c %s "$inputs/$name")
    result=taken
    ((status == 0)) || result=refused
    peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
    goal_mib=$(awk -v p="$pixels" 'BEGIN { printf "%.1f", 64 + 6 * p / 1048576 }')
    verdict=ok
    [[ $result == "$expect" ]] || verdict="WRONG (expected $expect)"
    if awk -v a="$peak_mib" -v g="$goal_mib" 'BEGIN { exit !(a > g) }'; then
        verdict="OVER"
        awk -v a="$peak_mib" -v g="$goal_mib" -v b="$bytes" 'BEGIN { exit !(a <= g + b / 1048576) }' &&
            verdict="over by no more than the file's own bytes"
    fi
    if [[ $kind == lie ]] && ((wall_ms >= 50)); then verdict="SLOW (goal under 50 ms)"; fi
    [[ $verdict == ok || $verdict == over\ by* ]] || failures=$((failures + 1))
    printf '%-34s %10s %10s %-7s %8s %8s %8s  %s\n' "$name" "$pixels" "$bytes" "$result" "$wall_ms" "$peak_mib" "$goal_mib" "$verdict"
    [[ $result == refused ]] && printf '%-34s   says: %s\n' "" "${status_line#drowsmere-picture: }"
    wall[$name]=$wall_ms
    peak[$name]=$peak_kib
done <"$inputs/inputs.tsv"

# ratio TWIN BASELINE: TWIN's wall time and peak memory over BASELINE's.
ratio() {
    awk -v n="$1" -v tw="${wall[$1]}" -v bw="${wall[$2]}" -v tp="${peak[$1]}" -v bp="${peak[$2]}" \
        'BEGIN { printf "  %-34s time x%.2f  memory x%.2f\n", n, tw / bw, tp / bp }'
}
echo
echo "Metadata against the same picture without it (goal: about the same):"
for name in png_ztxt_inflates_1GiB.png png_itxt_inflates_1GiB.png png_iccp_inflates_1GiB.png png_text_48MiB.png \
    png_exif_16MiB.png; do
    ratio "$name" png_plain.png
done
echo "Progressive JPEGs against their baseline twin (goal: a few times at most):"
for name in jpeg_grey_6_scans.jpg jpeg_grey_48_scans.jpg jpeg_grey_49_scans.jpg jpeg_grey_499_scans.jpg \
    jpeg_grey_501_scans.jpg; do
    ratio "$name" jpeg_grey_baseline.jpg
done
ratio jpeg_colour420_progressive.jpg jpeg_colour420_baseline.jpg
ratio jpeg_colour444_progressive.jpg jpeg_colour444_baseline.jpg
((failures == 0)) || { echo "$failures input(s) missed their goal" >&2; exit 1; }
