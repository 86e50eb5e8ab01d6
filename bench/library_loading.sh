#!/usr/bin/env bash
# What FFmpeg's libraries would cost every run if they were loaded at start:
# the CPU of `drowsmere --version` as built (libavformat and libavcodec are
# loaded only to record a video) against the same with both preloaded, which
# loads them and the codec libraries they bring as linking them would.
# Usage: bench/library_loading.sh   (RUNS=N runs of each, default 10; the
# mean CPU of one run, user + system)
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${RUNS:-10}
release_build build drowsmere
drowsmere=$build/drowsmere

# The sonames the program itself would open, as the system's loader lists them.
sonames=$(ldconfig -p | grep -oE 'lib(avformat|avcodec)\.so\.[0-9]+' | sort -u | paste -sd:)
[[ $sonames == *avformat* && $sonames == *avcodec* ]] || { echo "libavformat or libavcodec is not installed" >&2; exit 1; }

# mean_cpu_ms COMMAND...: the mean CPU of one run over RUNS runs, in ms.
mean_cpu_ms() {
    local TIMEFORMAT='%U %S' times
    times=$( { time (for _ in $(seq "$runs"); do "$@" >/dev/null; done) ; } 2>&1 )
    awk -v t="$times" -v n="$runs" 'BEGIN { split(t, f, " "); printf "%.1f", 1000 * (f[1] + f[2]) / n }'
}

echo "drowsmere --version, mean CPU of $runs runs (load $(cut -d' ' -f1-3 /proc/loadavg)):"
# Both through env, so that the only difference is the preload.
as_built=$(mean_cpu_ms env "$drowsmere" --version)
preloaded=$(mean_cpu_ms env LD_PRELOAD="${sonames//:/ }" "$drowsmere" --version)
echo "  as built: ${as_built} ms"
echo "  with ${sonames//:/ and } loaded at start: ${preloaded} ms"
echo "  what loading them adds to every run: $(awk -v a="$preloaded" -v b="$as_built" 'BEGIN { printf "%.1f", a - b }') ms"
