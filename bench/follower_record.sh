#!/usr/bin/env bash
# A recording made beside the window (Xvfb) and beside the terminal (a tmux
# server of its own): the whole process's peak memory (/usr/bin/time -v: the
# larger of the live process and the follower that makes the file; and both
# together, sampled every 20 ms), its wall time against the show's length,
# and how long after the live show's end the process ended (the window: from
# the pacing log's end; the terminal: the wall time less the show's length on
# the virtual clock, so it includes the start-up).
# Usage: bench/follower_record.sh   (RUNS=N, FORMATS="apng mp4 webm gif")
runs=${RUNS:-3}
source "$(dirname "$0")/window_common.sh"
cmake --build "$build" --target drowsmere_show drowsmere_tour -j4 >/dev/null
g++ -O2 -std=c++20 -I"$root/src" "$root/bench/window_tools/window_show_length.cpp" -o "$work/show_length" \
    "$build"/src/{show/libdrowsmere_show,tour/libdrowsmere_tour,effects/libdrowsmere_effects,toolkit/libdrowsmere_toolkit,pc/libdrowsmere_pc}.a
start_desktop
virtual_ms=$("$work/show_length" drowsmere "$work")
formats=${FORMATS:-apng mp4}

# measure.py OUT COMMAND...: runs COMMAND under /usr/bin/time -v; writes
# "wall_s max_rss_kb sum_rss_kb end_unix_ms" to OUT.
cat >"$work/measure.py" <<'PY'
import os, subprocess, sys, time

def tree_rss_kb(root):
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                todo += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return total

out, command = sys.argv[1], sys.argv[2:]
timing = out + ".time"
start = time.monotonic()
process = subprocess.Popen(["/usr/bin/time", "-v", "-o", timing] + command,
                           stdin=subprocess.DEVNULL if os.environ.get("NO_STDIN") else None)
peak_sum = 0
while process.poll() is None:
    peak_sum = max(peak_sum, tree_rss_kb(process.pid))
    time.sleep(0.02)
end_ms = time.time() * 1000
wall = time.monotonic() - start
max_rss = 0
with open(timing) as f:
    for line in f:
        if "Maximum resident set size" in line:
            max_rss = int(line.split(":")[1])
with open(out + ".tmp", "w") as f:
    print("%.3f %d %d %.3f" % (wall, max_rss, peak_sum, end_ms), file=f)
os.rename(out + ".tmp", out)
PY

socket="$work/tmux.socket"
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; cleanup' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "The show: ${virtual_ms} ms on the virtual clock; medians of $runs runs; $(date -u +%Y-%m-%d)"
printf '%-22s %10s %12s %12s %14s\n' "recording beside" "wall s" "max RSS MB" "sum RSS MB" "after show s"
for format in $formats; do
    for live in window terminal; do
        : >"$work/rows"
        for i in $(seq "$runs"); do
            result=$work/result-$live-$i
            rm -f "$result" "$work/show.$format"
            if [[ $live == window ]]; then
                log=$work/pacing-$i.csv
                (cd "$work" && NO_STDIN=1 /usr/bin/python3 "$work/measure.py" "$result" "$drowsmere" --window --exit-at-end \
                    --scale 2 --pacing-log "$log" --record "show.$format" >/dev/null 2>&1 || true)
                live_end=$(awk -F, '$1 == "end" { print $6 }' "$log")
            else
                tmux_ kill-server 2>/dev/null || true
                tmux_ new-session -d -x 120 -y 40 \
                    "cd '$work' && env -u DISPLAY TERM=xterm-256color /usr/bin/python3 '$work/measure.py' '$result' '$drowsmere' --terminal --exit-at-end --record show.$format 2>/dev/null"
                for _ in $(seq 1200); do [[ -s "$result" ]] && break; sleep 0.1; done
                live_end=
            fi
            [[ -s "$result" && -s "$work/show.$format" ]] || { echo "run $i beside the $live made no show.$format" >&2; exit 1; }
            read -r wall max_rss sum_rss end_ms <"$result"
            if [[ -n "$live_end" ]]; then
                after=$(awk -v e="$end_ms" -v l="$live_end" 'BEGIN { printf "%.3f", (e - l) / 1000 }')
            else
                after=$(awk -v w="$wall" -v v="$virtual_ms" 'BEGIN { printf "%.3f", w - v / 1000 }')
            fi
            echo "$wall $max_rss $sum_rss $after" >>"$work/rows"
        done
        printf '%-22s %10s %12s %12s %14s\n' "show.$format, $live" \
            "$(cut -d' ' -f1 "$work/rows" | median)" \
            "$(cut -d' ' -f2 "$work/rows" | median | awk '{ printf "%.1f", $1 / 1024 }')" \
            "$(cut -d' ' -f3 "$work/rows" | median | awk '{ printf "%.1f", $1 / 1024 }')" \
            "$(cut -d' ' -f4 "$work/rows" | median)"
    done
done
