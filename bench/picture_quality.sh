#!/usr/bin/env bash
# drowsmere-picture on real photos (scikit-image's, from Debian's
# python3-skimage), in every tone: PSNR beside pngquant at the same number of
# colours, the hue drift through the show's brightening, whether the
# brightening brightens at every frame, and which tone the converter chooses
# when none is asked for.
# Usage: bench/picture_quality.sh [PHOTO...]
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
release_build "build photos" drowsmere drowsmere-picture fit_for_benchmark
photos=/usr/lib/python3/dist-packages/skimage/data
[[ $# -gt 0 ]] || set -- "$photos"/{astronaut,chelsea,coffee,motorcycle_left}.png "$photos"/{rocket,hubble_deep_field}.jpg
exec /usr/bin/python3 "$root/bench/picture_quality.py" "$build" "$@"
