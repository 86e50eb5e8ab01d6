#!/usr/bin/env bash
# drowsmere-picture on real photos (scikit-image's, from Debian's
# python3-skimage): PSNR beside pngquant at the same number of colours, and
# whether the show's brightening brightens each one at every frame.
# Usage: bench/picture_quality.sh [PHOTO...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build bench photos
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROWSMERE_TESTS=OFF >/dev/null
cmake --build "$build" --target drowsmere drowsmere-picture fit_for_benchmark -j"${JOBS:-$(nproc)}" >/dev/null
photos=/usr/lib/python3/dist-packages/skimage/data
[[ $# -gt 0 ]] || set -- "$photos"/{astronaut,chelsea,coffee,motorcycle_left}.png "$photos"/{rocket,hubble_deep_field}.jpg
exec /usr/bin/python3 "$root/bench/picture_quality.py" "$build" "$@"
