#!/usr/bin/env bash
# What the show costs in CPU on the real clock: with no front end (the
# machine alone, which must sleep through every wait), and in the window at
# 640x480 (--scale 2) under Xvfb beside a bare SDL program that presents the
# same number of frames at the same size over the same time.
# Usage: bench/window_cpu.sh   (RUNS=N for more runs; the median is reported)
source "$(dirname "$0")/window_common.sh"
g++ -O2 -std=c++20 "$root/bench/window_tools/window_bare_sdl.cpp" -o "$work/bare_sdl" $(pkg-config --cflags --libs sdl2)
start_desktop

echo "The machine alone, --no-display ($runs runs):"
: >"$work/alone"
for _ in $(seq "$runs"); do timed "$drowsmere" --no-display >>"$work/alone"; done
alone_wall=$(awk '{ print $1 }' "$work/alone" | quantiles | cut -d' ' -f1)
alone_share=$(awk '{ print 100 * $2 / $1 }' "$work/alone" | quantiles | cut -d' ' -f1)
echo "  wall ${alone_wall} s"
check "CPU share of one core, median" "$alone_share" 1 "%"

echo "The window at --scale 2 beside a bare SDL program, side by side ($runs runs each):"
: >"$work/window"
: >"$work/bare"
for i in $(seq "$runs"); do
    read -r wall cpu < <(timed "$drowsmere" --window --scale 2 --pacing-log "$work/pacing-$i.csv")
    # Every picture that changed, and the black one the window opens with.
    presents=$(( $(awk -F, 'NR > 1 && $1 != "end" && $4 != ""' "$work/pacing-$i.csv" | wc -l) + 1 ))
    echo "$wall $cpu $presents" >>"$work/window"
    timed "$work/bare_sdl" 640 480 "$presents" "$wall" >>"$work/bare"
done
window_cpu=$(awk '{ print $2 }' "$work/window" | quantiles | cut -d' ' -f1)
bare_cpu=$(awk '{ print $2 }' "$work/bare" | quantiles | cut -d' ' -f1)
echo "  presents per run: $(awk '{ printf "%s ", $3 }' "$work/window")"
echo "  wall per run (s): $(awk '{ printf "%s ", $1 }' "$work/window")"
echo "  CPU seconds, median: window ${window_cpu}, bare SDL ${bare_cpu}"
check "window CPU / bare SDL CPU" "$(awk -v a="$window_cpu" -v b="$bare_cpu" 'BEGIN { printf "%.2f", a / b }')" 1.5 "x"
exit $(( failures > 0 ))
