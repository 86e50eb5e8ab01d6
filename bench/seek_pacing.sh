#!/usr/bin/env bash
# How late the first retrace comes after going on from a seek back: the show
# in a window on a virtual desktop, paused, sent back three retraces and a
# second, and let go, again and again; the window's pacing log says when
# each retrace reached it against when it was due. Goal: the median within
# 1 ms, as any retrace of the window.
# Usage: SEEKS=12 bench/seek_pacing.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_common.sh"
seeks=${SEEKS:-12}
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 77; }

start_desktop
(cd "$work" && exec "$drowsmere" --window --exit-at-end --scale 2 --pacing-log pacing.csv >/dev/null 2>&1) &
shown=$!
window=
for _ in $(seq 500); do
    window=$(xdotool search --name "^Drowsmere" 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    sleep 0.01
done
[[ -n $window ]] || { echo "no window"; exit 1; }
sleep 1
for _ in $(seq "$seeks"); do
    xdotool windowfocus "$window" key Pause
    sleep 0.2
    xdotool windowfocus "$window" key --delay 60 Left Left Left Prior
    sleep 0.2
    xdotool windowfocus "$window" key Pause
    sleep 0.8
done
xdotool windowfocus "$window" key space
wait "$shown" || true

# The first retrace after a run of retraces that went back is the first
# after going on: its arrival against its ideal time, in milliseconds.
late=$(awk -F, 'NR > 1 && $1 != "end" {
        n = $1 + 0
        if (NR > 2 && n < previous) back = 1
        else if (back && n == previous + 1) { print $3 - $2; back = 0 }
        previous = n }' "$work/pacing.csv" | quantiles)
read -r median p99 count <<<"$late"
echo "first retrace after going on, $count seeks (load average $(cut -d' ' -f1 /proc/loadavg)):"
check "median lateness" "$median" 1 ms
echo "  worst                                                       $p99 ms"
exit $((failures > 0))
