#!/usr/bin/env bash
# What the show costs in the terminal (--terminal) at 80x24, 160x50 and
# 240x67: process CPU as a share of one core, the wall clock against the
# show's length on the virtual clock, and the bytes written to the terminal
# per second. First in panes of a tmux server of its own, then through a
# link throttled to 1 MB/s (a pty whose reader takes at most that much).
# Usage: bench/terminal_cpu.sh   (RUNS=N for more runs; the median is reported)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DROWSMERE_BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-3}
python=/usr/bin/python3

"$root/scripts/deps.sh" build test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROWSMERE_TESTS=OFF -DDROWSMERE_BENCH=OFF >/dev/null
cmake --build "$build" --target drowsmere drowsmere_show drowsmere_tour -j4 >/dev/null
drowsmere=$build/drowsmere

work=$(mktemp -d)
# A tmux server of our own on a socket in our own folder, never the user's.
socket="$work/tmux.socket"
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$root/assets/"* "$work/"

# The show's length on the virtual clock, by the window benchmarks' own yardstick.
g++ -O2 -std=c++20 -I"$root/src" "$root/bench/window_tools/window_show_length.cpp" -o "$work/show_length" \
    "$build"/src/{show/libdrowsmere_show,tour/libdrowsmere_tour,effects/libdrowsmere_effects,toolkit/libdrowsmere_toolkit,pc/libdrowsmere_pc}.a
virtual_ms=$("$work/show_length" drowsmere "$work")

# run OUT COMMAND...: runs the command, writes "wall_s cpu_s" (the process's
# own CPU, user and system, all its threads) to OUT.
# link BYTES_PER_S COLUMNS ROWS OUT COMMAND...: the same on a pty of that
# size whose reader takes at most BYTES_PER_S; writes "wall_s cpu_s bytes".
cat >"$work/measure.py" <<'PY'
import fcntl, os, struct, sys, termios, time

def finish(out, start, usage, *extra):
    wall = time.monotonic() - start
    with open(out + ".tmp", "w") as f:
        print("%.3f %.3f" % (wall, usage.ru_utime + usage.ru_stime), *extra, file=f)
    os.rename(out + ".tmp", out)

if sys.argv[1] == "run":
    out, command = sys.argv[2], sys.argv[3:]
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.execvp(command[0], command)
    _, _, usage = os.wait4(pid, 0)
    finish(out, start, usage)
else:
    rate, columns, rows, out, command = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6:]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        # A 24-bit terminal, as the figures were measured on.
        os.execvpe(command[0], command, dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor"))
    os.close(slave)
    taken, usage = 0, None
    while usage is None:
        # Never ahead of the rate: read only what the time so far allows.
        allowed = int(rate * (time.monotonic() - start)) + 4096 - taken
        if allowed <= 0:
            time.sleep(min(0.01, -allowed / rate + 0.001))
        else:
            try:
                fcntl.fcntl(master, fcntl.F_SETFL, os.O_NONBLOCK)
                taken += len(os.read(master, min(allowed, 65536)))
            except BlockingIOError:
                time.sleep(0.002)
            except OSError:
                pass
        done, _, u = os.wait4(pid, os.WNOHANG)
        if done:
            usage = u
    finish(out, start, usage, taken)
PY

# One run in a fresh pane of COLUMNS x ROWS; prints "wall_s cpu_s bytes".
in_pane() {
    local columns=$1 rows=$2 result=$work/result-$RANDOM log=$work/pane-$RANDOM.log
    tmux_ kill-server 2>/dev/null || true
    tmux_ new-session -d -s bench -x "$columns" -y "$rows" -e TERM=xterm-256color -e COLORTERM=truecolor "sleep 1000"
    tmux_ set -g status off
    tmux_ resize-window -t bench -x "$columns" -y "$rows"
    local size
    size=$(tmux_ display-message -p -t bench "#{pane_width}x#{pane_height}")
    [[ $size == "${columns}x${rows}" ]] || { echo "the pane is $size, not ${columns}x${rows}" >&2; exit 1; }
    : >"$log"
    tmux_ pipe-pane -t bench -o "cat >>'$log'"
    tmux_ respawn-pane -k -t bench "cd '$work' && exec $python '$work/measure.py' run '$result' '$drowsmere' --terminal; sleep 1000"
    for _ in $(seq 1200); do
        [[ -s $result ]] && break
        sleep 0.1
    done
    sleep 0.3  # what tmux still has to pass to the pipe
    echo "$(cat "$result") $(stat -c %s "$log")"
    tmux_ kill-server 2>/dev/null || true
}

through_link() {
    local columns=$1 rows=$2 result=$work/result-$RANDOM
    (cd "$work" && $python "$work/measure.py" link 1000000 "$columns" "$rows" "$result" "$drowsmere" --terminal)
    cat "$result"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

failures=0
# check NAME VALUE LIMIT UNIT
check() {
    local verdict=ok
    if ! awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then verdict=OVER; failures=$((failures + 1)); fi
    printf '  %-44s %10s %-5s (goal at most %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}
report() {
    printf '  %-44s %10s %-5s\n' "$1" "$2" "$3"
}

# measure WHERE COLUMNS ROWS CPU_GOAL BYTES_GOAL (a goal of - has none)
measure() {
    local where=$1 columns=$2 rows=$3 cpu_goal=$4 bytes_goal=$5
    : >"$work/runs"
    for _ in $(seq "$runs"); do
        if [[ $where == tmux ]]; then in_pane "$columns" "$rows"; else through_link "$columns" "$rows"; fi >>"$work/runs"
    done
    local wall cpu bytes share late rate
    wall=$(awk '{ print $1 }' "$work/runs" | median)
    cpu=$(awk '{ print 100 * $2 / $1 }' "$work/runs" | median)
    rate=$(awk '{ print $3 / $1 / 1e6 }' "$work/runs" | median)
    late=$(awk -v v="$virtual_ms" '{ print 100 * ($1 * 1000 - v) / v }' "$work/runs" | median)
    echo "${columns}x${rows} ($where), $runs runs, median; per run (wall s, CPU s, bytes): $(awk '{ printf "%s/%s/%s  ", $1, $2, $3 }' "$work/runs")"
    if [[ $cpu_goal == - ]]; then report "CPU, % of one core" "$(printf %.1f "$cpu")" "%"
    else check "CPU, % of one core" "$(printf %.1f "$cpu")" "$cpu_goal" "%"; fi
    check "wall clock beyond the virtual length" "$(printf %.2f "$late")" 0.5 "%"
    if [[ $bytes_goal == - ]]; then report "written to the terminal" "$(printf %.2f "$rate")" "MB/s"
    else check "written to the terminal" "$(printf %.2f "$rate")" "$bytes_goal" "MB/s"; fi
}

echo "The show is $(awk -v v="$virtual_ms" 'BEGIN { printf "%.2f", v / 1000 }') s on the virtual clock."
measure tmux 80 24 - -
measure tmux 160 50 10 1
measure tmux 240 67 20 -
measure link 80 24 - -
measure link 160 50 10 1
measure link 240 67 20 -
exit $((failures > 0))
