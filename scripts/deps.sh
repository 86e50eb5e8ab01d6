#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed.
# Usage: scripts/deps.sh GROUP...   (groups: build, test, bench, window, package, web, sanitize, fuzz, debian-sources, picture, photos)
#        scripts/deps.sh --help
# As root the missing packages are installed; otherwise the exact command is
# printed and the script fails, so nothing half-builds.
set -euo pipefail

packages_for() {
    case "$1" in
        build) echo "g++ cmake make pkg-config libpng-dev libgif-dev libchafa-dev libsdl2-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev $(packages_for picture)" ;;
        # drowsmere-picture decodes with libjpeg-turbo (and turns photos
        # upright by their EXIF data), resamples with libswscale and
        # chooses colours with libimagequant.
        picture) echo "libjpeg62-turbo-dev libturbojpeg0-dev libexif-dev libswscale-dev libimagequant-dev" ;;
        # Real photos for the converter's tests and benchmark, and pngquant to compare with.
        photos) echo "python3-skimage python3-pil pngquant" ;;
        # The window's tests run it on a virtual X desktop of their own.
        test) echo "libgtest-dev libgmock-dev tmux ffmpeg python3 python3-pil chromium $(packages_for window) $(packages_for photos)" ;;
        bench) echo "libbenchmark-dev" ;;
        # A virtual X desktop, a key to press, a window to photograph, software OpenGL.
        window) echo "xvfb xdotool x11-apps libx11-dev libgl1-mesa-dri" ;;
        # The Debian package: manual pages from --help, the shared libraries it needs.
        # lintian and desktop-file-validate check the package and its menu entry.
        package) echo "help2man dpkg-dev lintian desktop-file-utils" ;;
        # The show compiled to WebAssembly; emscripten's JavaScript tools need
        # Debian's acorn, and python3 serves the page.
        web) echo "emscripten node-acorn python3" ;;
        # clang with its AddressSanitizer and UndefinedBehaviorSanitizer runtimes
        sanitize) echo "clang libclang-rt-14-dev" ;;
        # libFuzzer comes with the same runtime package; the decoders it
        # fuzzes are built from their Debian source packages.
        fuzz) echo "clang libclang-rt-14-dev $(packages_for debian-sources)" ;;
        # apt-get source unpacks with dpkg-source and checks the archive's signature.
        debian-sources) echo "dpkg-dev debian-archive-keyring make" ;;
        *) echo "deps.sh: unknown group '$1' (groups: $groups)" >&2; return 2 ;;
    esac
}

groups="build, test, bench, window, package, web, sanitize, fuzz, debian-sources, picture, photos"
usage() {
    echo "Usage: scripts/deps.sh GROUP..."
    echo "Makes sure the Debian packages each GROUP needs are installed: as root it"
    echo "installs the missing ones, otherwise it prints the command and ends with 1."
    echo "Groups: $groups."
}
if [[ $# -eq 0 ]]; then usage >&2; exit 2; fi
for group in "$@"; do
    case "$group" in
        -h|--help) usage; exit 0 ;;
    esac
done

wanted=()
for group in "$@"; do
    # Asked alone first: an unknown group ends the script here, not only the
    # command substitution.
    packages_for "$group" >/dev/null || exit 2
    for package in $(packages_for "$group"); do wanted+=("$package"); done
done

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
