#!/usr/bin/env bash
# Each --record format on the whole show, on the virtual clock: how long the
# run takes on the wall clock and in CPU (medians of RUNS), how many times
# faster than the show plays, the peak resident memory (largest of the runs),
# the file's size, and the picture against the frame export of the same run:
# the mean and worst error of one colour component (0-255) and the PSNR over
# every pixel of every picture (lossless formats: 0 0 inf). Then --frames
# itself: the whole command, and in one process the export with one
# deflating thread against the standard number (one worker still writes
# beside the machine's thread, so this is not the time of a serial export).
# Goals: every format at least 4x faster than the show plays in at most 64 MB
# of peak resident memory; the MP4 at most 2 MB at its default quality; with BASELINE=an earlier build's drowsmere,
# --frames at least 3x faster than that one, timed in the same run.
# Usage: bench/record_formats.sh   (RUNS=N for more runs, BASELINE=PROGRAM)
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${RUNS:-3}
# The whole show on the virtual clock, to the end of the credits.
show_s=18.125

release_build build drowsmere video_error drowsmere_bench
drowsmere=$build/drowsmere

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$drowsmere" --dir "$root/assets" --frames "$work/frames" >/dev/null 2>&1 || true

failures=0
# check NAME VALUE LIMIT UNIT [at-least]
check() {
    local verdict=ok test='v <= l'
    [[ ${5:-} == at-least ]] && test='v >= l'
    if ! awk -v v="$2" -v l="$3" "BEGIN { exit !($test) }"; then verdict=OVER; failures=$((failures + 1)); fi
    [[ ${5:-} == at-least && $verdict == OVER ]] && verdict=UNDER
    printf '  %-44s %10s %-3s (goal %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }

# time_runs FILE COMMAND...: RUNS runs; "WALL CPU PEAK_MB" (medians, largest peak).
time_runs() {
    local out=$1
    shift
    : >"$work/wall"; : >"$work/cpu"; : >"$work/rss"
    for _ in $(seq "$runs"); do
        rm -rf "$out"
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
        read -r wall user system rss < <(tail -1 "$work/time")
        echo "$wall" >>"$work/wall"
        awk -v u="$user" -v s="$system" 'BEGIN { print u + s }' >>"$work/cpu"
        echo "$rss" >>"$work/rss"
    done
    echo "$(median "$work/wall") $(median "$work/cpu") $(sort -n "$work/rss" | tail -1 | awk '{ printf "%.0f", $1 / 1024 }')"
}

echo "The whole show (${show_s} s) on the virtual clock, per format ($runs runs; load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-6s %7s %7s %7s %8s %11s %7s %6s %7s\n' format "wall s" "cpu s" "x real" "peak MB" "size bytes" mean worst "PSNR"
for file in show.gif show.mp4 show.webm show.mkv show.png; do
    read -r wall cpu peak < <(cd "$work" && time_runs "$work/$file" "$drowsmere" --dir "$root/assets" --record "$file")
    size=$(stat -c %s "$work/$file")
    error="- - -"
    [[ $file != *.gif ]] && error=$("$build/video_error" "$work/$file" "$work/frames")
    read -r mean worst psnr <<<"$error"
    speed=$(awk -v s="$show_s" -v w="$wall" 'BEGIN { printf "%.1f", s / w }')
    printf '  %-6s %7s %7s %7s %8s %11s %7s %6s %7s\n' "${file#show.}" "$wall" "$cpu" "$speed" "$peak" "$size" "$mean" "$worst" "$psnr"
    echo "$file $wall $size $speed $peak" >>"$work/results"
done

read -r frames_wall frames_cpu frames_peak < <(time_runs "$work/frames2" "$drowsmere" --dir "$root/assets" --frames "$work/frames2")
echo "--frames: ${frames_wall} s wall, ${frames_cpu} s CPU, peak ${frames_peak} MB ($(ls "$work/frames" | wc -l) files)"
if [[ -n ${BASELINE:-} ]]; then
    read -r baseline_wall baseline_cpu baseline_peak < <(time_runs "$work/frames3" "$BASELINE" --dir "$root/assets" --frames "$work/frames3")
    echo "--frames by $BASELINE: ${baseline_wall} s wall, ${baseline_cpu} s CPU, peak ${baseline_peak} MB"
    cmp_files=$(cd "$work/frames" && for f in *.png; do cmp -s "$f" "$work/frames3/$f" || echo "$f"; done | wc -l)
    echo "  pictures that differ from its: $cmp_files"
fi
"$build/bench/drowsmere_bench" --benchmark_filter=BM_FrameExport --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/export.csv"
one=$(awk -F, '/workers:1\/real_time_median/ { print $3 }' "$work/export.csv")
several=$(awk -F, '/workers:[0-9]+\/real_time_median/ && !/workers:1\// { print $3 }' "$work/export.csv")
echo "--frames in one process, medians: one worker $(printf '%.0f' "$one") ms, the standard number $(printf '%.0f' "$several") ms"

echo "Goals:"
while read -r file wall size speed peak; do
    check "${file#show.}: times faster than the show plays" "$speed" 4 x at-least
    check "${file#show.}: peak resident memory" "$peak" 64 MB
    [[ $file == show.mp4 ]] && {
        check "MP4 size (MB)" "$(awk -v s="$size" 'BEGIN { printf "%.2f", s / 1e6 }')" 2 MB
        check "MP4 encoding time on the virtual clock" "$wall" 3 s
    }
done <"$work/results"
echo "  --frames in one process, one worker against the standard number: $(awk -v a="$one" -v b="$several" 'BEGIN { printf "%.2f", a / b }')x"
if [[ -n ${BASELINE:-} ]]; then
    check "--frames: the baseline's time against this one's" "$(awk -v a="$baseline_wall" -v b="$frames_wall" 'BEGIN { printf "%.2f", a / b }')" 3 x at-least
    check "--frames: pictures unlike the baseline's" "$cmp_files" 0 files
fi
exit $(( failures > 0 ))
