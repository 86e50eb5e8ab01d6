#!/usr/bin/env bash
# Builds the web page into BUILD_DIR/site with emscripten; with --install, the
# toolkit for the web too, installed under PREFIX as a CMake package that
# emcmake cmake finds (-DCMAKE_PREFIX_PATH=PREFIX): drowsmere_add_program
# then makes each program's page.
# Usage: scripts/build_web.sh BUILD_DIR
#        scripts/build_web.sh --install PREFIX [BUILD_DIR]   (BUILD_DIR: build-web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: build_web.sh BUILD_DIR | build_web.sh --install PREFIX [BUILD_DIR]"
prefix=
if [[ "${1:-}" == --install ]]; then
    prefix=$(realpath -m "${2:?$usage}")
    build=${3:-$root/build-web}
else
    build=${1:?$usage}
fi
# Debian's emscripten runs its JavaScript tools with Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    emcmake cmake -S "$root/src/web" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
jobs=$(nproc); ((jobs > 8)) && jobs=8
# Inside another build its job slots are not ours to take.
unset MAKEFLAGS MFLAGS MAKELEVEL
cmake --build "$build" -j"${JOBS:-$jobs}"
if [[ -n "$prefix" ]]; then
    cmake --install "$build" --prefix "$prefix" >/dev/null
    echo "the toolkit for the web is in $prefix: emcmake cmake -S SOURCE -B BUILD -DCMAKE_PREFIX_PATH=$prefix"
fi
