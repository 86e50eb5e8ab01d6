#!/usr/bin/env bash
# How closely the window keeps the VGA timeline (retrace n at n / 70.086 s),
# how long a whole show takes on the wall clock against its length on the
# virtual clock, and how soon after the process starts the first frame is on
# screen. The window runs at --scale 2 under Xvfb with --pacing-log.
# Usage: bench/window_pacing.sh   (RUNS=N for more runs, PROGRAM=toolkit-tour
# for the tour, RECORD=show.mp4 to record each run beside the window: the
# encoder must not slow the show)
source "$(dirname "$0")/window_common.sh"
cmake --build "$build" --target drowsmere_show drowsmere_tour -j4 >/dev/null
g++ -O2 -std=c++20 -I"$root/src" "$root/bench/window_tools/window_show_length.cpp" -o "$work/show_length" \
    "$build"/src/{show/libdrowsmere_show,tour/libdrowsmere_tour,effects/libdrowsmere_effects,toolkit/libdrowsmere_toolkit,pc/libdrowsmere_pc}.a
start_desktop

virtual_ms=$("$work/show_length" "$program" "$work")
record=()
[[ -n "${RECORD:-}" ]] && record=(--record "$work/$RECORD")
: >"$work/arrivals"
: >"$work/presents"
: >"$work/lengths"
: >"$work/startups"
for i in $(seq "$runs"); do
    log=$work/pacing-$i.csv
    started=$(date +%s%N)
    (cd "$work" && "$drowsmere" --window --scale 2 --pacing-log "$log" "${record[@]}" >/dev/null 2>&1 || true)
    [[ -n "${RECORD:-}" && ! -s "$work/$RECORD" ]] && { echo "run $i made no $RECORD" >&2; failures=$((failures + 1)); }
    awk -F, 'NR > 1 && $1 != "end" { print $3 - $2 }' "$log" >>"$work/arrivals"
    awk -F, 'NR > 1 && $1 != "end" && $4 != "" { print $4 - $2 }' "$log" >>"$work/presents"
    awk -F, -v v="$virtual_ms" '$1 == "end" { print 100 * ($3 - v) / v }' "$log" >>"$work/lengths"
    awk -F, -v s="$started" 'NR > 1 && $1 != "end" && $4 != "" { printf "%.3f\n", $6 - s / 1e6; exit }' "$log" >>"$work/startups"
done

read -r arrival_median arrival_p99 arrival_n < <(quantiles <"$work/arrivals")
read -r present_median present_p99 present_n < <(quantiles <"$work/presents")
[[ -n "${RECORD:-}" ]] && echo "Each run recorded $RECORD beside the window."
echo "Pacing over $runs runs: each retrace's scan-out reaching the window, late by (ms; $arrival_n retraces):"
check "median" "$arrival_median" 1 ms
check "99th percentile" "$arrival_p99" 4 ms
echo "  the changed pictures on screen (present returned), late by (ms; $present_n presents):"
echo "    median $present_median, 99th percentile $present_p99 (includes the present itself)"
echo "Whole run of $program: ${virtual_ms} ms on the virtual clock; on the wall clock, per run (% longer):"
echo "  $(tr '\n' ' ' <"$work/lengths")"
check "largest difference" "$(awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.3f", m }' "$work/lengths")" 0.5 "%"
read -r startup_median _ _ < <(quantiles <"$work/startups")
echo "Start-up, process start to the first frame on screen, per run (ms): $(tr '\n' ' ' <"$work/startups")"
check "slowest" "$(sort -g "$work/startups" | tail -n1)" 150 ms
exit $(( failures > 0 ))
