#!/usr/bin/env bash
# Renews the golden files in this folder from what the code does now: run it
# when a change of the show's frames or of the text page's look is meant,
# then look at what changed (git diff, open the PNGs) before committing.
# Usage: tests/data/renew.sh [BUILD_FOLDER]   (default: build-test)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-test}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target drowsmere_show_tests -j"$(nproc)"
DROWSMERE_RENEW_GOLDEN=1 "$build/tests/drowsmere_show_tests" --gtest_filter='Golden*'
git -C "$root" status --short -- tests/data
