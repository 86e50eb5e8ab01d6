# Shared by the window benchmarks (sourced): builds what they measure in a
# release build of its own, starts a virtual X desktop, and has the helpers
# that time a run and reduce a list of figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DROWSMERE_BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-5}
# The program to measure: the show, or the toolkit tour (53 s of changing pictures).
program=${PROGRAM:-drowsmere}

"$root/scripts/deps.sh" build window
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROWSMERE_TESTS=OFF -DDROWSMERE_BENCH=OFF >/dev/null
cmake --build "$build" --target "$program" -j4 >/dev/null
drowsmere=$build/$program

work=$(mktemp -d)
desktop_pid=
cleanup() {
    [[ -n "$desktop_pid" ]] && kill "$desktop_pid" 2>/dev/null && wait "$desktop_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp "$root/assets/"* "$work/"

# Xvfb picks a free display number and writes it to fd 3 once it is ready.
start_desktop() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    desktop_pid=$!
    for _ in $(seq 1000); do
        [[ -s "$work/display" ]] && break
        sleep 0.01
    done
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY
}

# Runs a command in the work folder; prints "wall_s cpu_s" (user + system).
timed() {
    local TIMEFORMAT='%R %U %S' times
    times=$( { time (cd "$work" && "$@" >/dev/null 2>&1 || true) ; } 2>&1 )
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

# Reads numbers, one a line; prints "median p99 count".
quantiles() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan 0"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        i = int(NR * 0.99); if (i < NR * 0.99) i++; if (i < 1) i = 1
        printf "%.3f %.3f %d\n", m, v[i], NR }'
}

failures=0
# check NAME VALUE LIMIT UNIT: one line of the report, counting what is over.
check() {
    local verdict=ok
    if ! awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then verdict=OVER; failures=$((failures + 1)); fi
    printf '  %-58s %10s %-3s (limit %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}
