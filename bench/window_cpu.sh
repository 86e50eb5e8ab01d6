#!/usr/bin/env bash
# What the show costs in CPU on the real clock: with no front end (the
# machine alone, which must sleep through every wait), and in the window at
# 640x480 (--scale 2) under Xvfb beside a bare SDL program that presents the
# same number of frames at the same size over the same time.
# Usage: bench/window_cpu.sh   (RUNS=N for more runs; the median is reported;
# PROGRAM=toolkit-tour for the tour; SCALING=nearest or square for the
# window's other ways of scaling, sharp by default). Goal: every way of
# scaling at most 1.1x the bare program's CPU.
source "$(dirname "$0")/window_common.sh"
scaling=${SCALING:-sharp}
g++ -O2 -std=c++20 "$root/bench/window_tools/window_bare_sdl.cpp" -o "$work/bare_sdl" $(pkg-config --cflags --libs sdl2)
start_desktop

echo "The machine alone, --no-display ($runs runs):"
: >"$work/alone"
: >"$work/loading"
for _ in $(seq "$runs"); do
    timed "$drowsmere" --no-display >>"$work/alone"
    # What the process costs before anything runs: loading it and its libraries.
    timed "$drowsmere" --version >>"$work/loading"
done
alone_wall=$(awk '{ print $1 }' "$work/alone" | quantiles | cut -d' ' -f1)
alone_cpu=$(awk '{ print $2 }' "$work/alone" | quantiles | cut -d' ' -f1)
loading_cpu=$(awk '{ print $2 }' "$work/loading" | quantiles | cut -d' ' -f1)
echo "  wall ${alone_wall} s; CPU ${alone_cpu} s, of which ${loading_cpu} s is loading the process (--version)"
echo "  whole process: $(awk -v c="$alone_cpu" -v w="$alone_wall" 'BEGIN { printf "%.2f", 100 * c / w }') % of one core"
check "CPU share of one core, the show on the real clock" \
    "$(awk -v c="$alone_cpu" -v l="$loading_cpu" -v w="$alone_wall" 'BEGIN { v = c - l; if (v < 0) v = 0; printf "%.2f", 100 * v / w }')" 1 "%"

# The bare program draws the way the window does: with SDL's software
# renderer where there is no GPU (the window's own choice), so that the two
# differ only in what the window adds. SDL's default (OpenGL, a software
# rasteriser here) is measured beside them for reference.
same_renderer=()
if ! compgen -G "/dev/dri/renderD*" >/dev/null; then
    same_renderer=(env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
fi
echo "The window at --scale 2 (--scaling $scaling) beside a bare SDL program, side by side ($runs runs each):"
: >"$work/window"
: >"$work/bare"
: >"$work/bare_default"
for i in $(seq "$runs"); do
    read -r wall cpu < <(timed "$drowsmere" --window --exit-at-end --scale 2 --scaling "$scaling" --pacing-log "$work/pacing-$i.csv")
    # Every picture that changed, and the black one the window opens with.
    presents=$(( $(awk -F, 'NR > 1 && $1 != "end" && $4 != ""' "$work/pacing-$i.csv" | wc -l) + 1 ))
    echo "$wall $cpu $presents" >>"$work/window"
    timed "${same_renderer[@]}" "$work/bare_sdl" 640 480 "$presents" "$wall" >>"$work/bare"
    timed "$work/bare_sdl" 640 480 "$presents" "$wall" >>"$work/bare_default"
done
window_cpu=$(awk '{ print $2 }' "$work/window" | quantiles | cut -d' ' -f1)
bare_cpu=$(awk '{ print $2 }' "$work/bare" | quantiles | cut -d' ' -f1)
echo "  presents per run: $(awk '{ printf "%s ", $3 }' "$work/window")"
echo "  wall per run (s): $(awk '{ printf "%s ", $1 }' "$work/window")"
bare_default_cpu=$(awk '{ print $2 }' "$work/bare_default" | quantiles | cut -d' ' -f1)
echo "  CPU seconds, median: window ${window_cpu}, bare SDL ${bare_cpu} (with SDL's default renderer: ${bare_default_cpu})"
check "window CPU / bare SDL CPU" "$(awk -v a="$window_cpu" -v b="$bare_cpu" 'BEGIN { printf "%.2f", a / b }')" 1.1 "x"
exit $(( failures > 0 ))
