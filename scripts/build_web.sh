#!/usr/bin/env bash
# Builds the web page into BUILD_DIR/site with emscripten.
# Usage: scripts/build_web.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: build_web.sh BUILD_DIR}
# Debian's emscripten runs its JavaScript tools with Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    emcmake cmake -S "$root/src/web" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
jobs=$(nproc); ((jobs > 8)) && jobs=8
# Inside another build its job slots are not ours to take.
unset MAKEFLAGS MFLAGS MAKELEVEL
cmake --build "$build" -j"${JOBS:-$jobs}"
