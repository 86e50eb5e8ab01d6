#!/usr/bin/env bash
# Each --record format on the whole show, on the virtual clock: how long the
# run takes on the wall clock (median of RUNS), the file's size, and for the
# lossy formats the mean and worst error of one colour component (0-255)
# against the frame export of the same run (lossless ones must be 0 0).
# Goals: the MP4 at most 2 MB at its default quality and at most 3 s.
# Usage: bench/record_formats.sh   (RUNS=N for more runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DROWSMERE_BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-3}

"$root/scripts/deps.sh" build bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROWSMERE_TESTS=OFF -DDROWSMERE_BENCH=ON >/dev/null
cmake --build "$build" --target drowsmere video_error -j4 >/dev/null
drowsmere=$build/drowsmere

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$drowsmere" --dir "$root/assets" --frames "$work/frames" >/dev/null 2>&1 || true

failures=0
# check NAME VALUE LIMIT UNIT
check() {
    local verdict=ok
    if ! awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then verdict=OVER; failures=$((failures + 1)); fi
    printf '  %-40s %10s %-3s (goal %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}

echo "The whole show on the virtual clock, per format ($runs runs; load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-8s %10s %12s %12s %8s\n' format "wall s" "size bytes" "mean error" worst
for file in show.gif show.mp4 show.webm show.mkv show.png; do
    : >"$work/times"
    for _ in $(seq "$runs"); do
        rm -f "$work/$file"
        start=$(date +%s%N)
        (cd "$work" && "$drowsmere" --dir "$root/assets" --record "$file" >/dev/null 2>&1 || true)
        echo $(( ($(date +%s%N) - start) / 1000000 )) >>"$work/times"
    done
    median=$(sort -n "$work/times" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1000 }')
    size=$(stat -c %s "$work/$file")
    error="- -"
    [[ $file != *.gif ]] && error=$("$build/video_error" "$work/$file" "$work/frames")
    read -r mean worst <<<"$error"
    printf '  %-8s %10s %12s %12s %8s\n' "${file#show.}" "$median" "$size" "$mean" "$worst"
    [[ $file == show.mp4 ]] && { mp4_time=$median; mp4_size=$size; }
done
echo "Goals:"
check "MP4 size (MB)" "$(awk -v s="$mp4_size" 'BEGIN { printf "%.2f", s / 1e6 }')" 2 MB
check "MP4 encoding time on the virtual clock" "$mp4_time" 3 s
exit $(( failures > 0 ))
