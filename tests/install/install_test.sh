#!/usr/bin/env bash
# The installed package as its users meet it:
#  - cmake --install into a fresh prefix; the example built out of tree
#    against it with find_package(Drowsmere), and played with --frames;
#  - a program built with pkg-config alone;
#  - cpack -G DEB: the package holds the programs, their manual pages, the
#    pictures and the development files, and its programs run from a scratch
#    root it was unpacked into.
# Usage: install_test.sh BUILD/drowsmere ASSETS_DIR
set -euo pipefail
build=$(cd "$(dirname "$1")" && pwd)
source_dir=$(cd "$2/.." && pwd)
unset DISPLAY WAYLAND_DISPLAY

if grep -q '^DROWSMERE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "skipped: a sanitizer build's libraries need the sanitizer runtime to link"
    exit 77
fi
for tool in cmake pkg-config cpack dpkg-deb help2man; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "install"; }
for file in bin/drowsmere bin/toolkit-tour include/drowsmere/toolkit.h include/drowsmere/program.h \
            include/drowsmere/toolkit/sprite.h include/drowsmere/pc/hardware_numbers.h \
            lib/libdrowsmere_toolkit.a lib/libdrowsmere_host.a lib/libdrowsmere_pc.a \
            lib/cmake/Drowsmere/DrowsmereConfig.cmake lib/pkgconfig/drowsmere.pc \
            share/man/man6/drowsmere.6.gz share/drowsmere/eye.dat share/doc/drowsmere/toolkit.md; do
    [[ -f "$scratch/prefix/$file" ]] || fail "the install has no $file"
done
# Only the toolkit's and the entry's headers are public: no layer above them.
[[ ! -e "$scratch/prefix/include/drowsmere/show" && ! -e "$scratch/prefix/include/drowsmere/host" ]] ||
    fail "the install carries private headers"

echo "== the example, out of tree, against the installed package"
cp -r "$source_dir/examples" "$scratch/examples"
cmake -S "$scratch/examples" -B "$scratch/examples-build" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
    -DCMAKE_BUILD_TYPE=Release >"$scratch/example-configure.log" || { cat "$scratch/example-configure.log"; fail "configure"; }
cmake --build "$scratch/examples-build" -j4 >"$scratch/example-build.log" 2>&1 || { cat "$scratch/example-build.log"; fail "build"; }
starfield="$scratch/examples-build/starfield"
mkdir "$scratch/run"
status=0
(cd "$scratch/run" && "$starfield" --frames frames --key-at 1 >out.txt 2>err.txt) || status=$?
[[ $status -eq 0 ]] || { cat "$scratch/run/err.txt"; fail "starfield ended with $status, not its own 0"; }
pictures=$(find "$scratch/run/frames" -name '*.png' | wc -l)
# One second at 70 retraces a second, every frame a new picture.
(( pictures >= 70 && pictures <= 72 )) || fail "starfield wrote $pictures pictures in one second"
grep -q 'thanks for watching' "$scratch/run/out.txt" || fail "starfield's goodbye is missing"
status=0
(cd "$scratch/run" && "$starfield" --frames small --memory 32 >out.txt 2>err.txt) || status=$?
[[ $status -eq 1 ]] || fail "starfield without memory ended with $status, not its own 1"
grep -q 'Not enough memory' "$scratch/run/out.txt" || fail "starfield did not say why it ended"
"$starfield" --version | grep -qx 'starfield 1.0' || fail "starfield --version"

echo "== a program built with pkg-config"
cat >"$scratch/mine.cpp" <<'PROGRAM'
#include <drowsmere/program.h>
#include <drowsmere/toolkit.h>
static int mine() {
    drowsmere::set_video_mode(0x13);
    drowsmere::put_pixel(1, 1, 15);
    drowsmere::wait_retrace();
    return drowsmere::get_pixel(1, 1) == 15 ? 42 : 1;
}
int main(int argc, char** argv) { return drowsmere::program_main({"mine", "1", "Mine", &mine}, argc, argv); }
PROGRAM
export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
# shellcheck disable=SC2046
c++ "$scratch/mine.cpp" $(pkg-config --cflags drowsmere) -o "$scratch/mine" $(pkg-config --libs drowsmere) ||
    fail "pkg-config build"
status=0
(cd "$scratch/run" && "$scratch/mine" --frames mine >/dev/null) || status=$?
[[ $status -eq 42 ]] || fail "the pkg-config program ended with $status, not its own 42"

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/deb/drowsmere_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/deb-files"
for file in /usr/bin/drowsmere /usr/bin/toolkit-tour /usr/share/man/man6/drowsmere.6.gz \
            /usr/bin/drowsmere-picture /usr/share/man/man1/drowsmere-picture.1.gz \
            /usr/share/drowsmere/eye.dat /usr/share/drowsmere/sprites.pcx \
            /usr/include/drowsmere/toolkit.h /usr/include/drowsmere/program.h \
            /usr/lib/libdrowsmere_toolkit.a /usr/lib/cmake/Drowsmere/DrowsmereConfig.cmake \
            /usr/lib/cmake/Drowsmere/DrowsmereProgram.cmake /usr/lib/pkgconfig/drowsmere.pc; do
    grep -qx "$file" "$scratch/deb-files" || fail "the package has no $file"
done
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL2"
# Loaded only to record a video, so no library lookup sees them: named by hand.
for library in libavcodec libavformat; do
    dpkg-deb -f "$deb" Depends | grep -Eq "(^|, )${library}[0-9]+" || fail "the package does not depend on $library"
done
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/drowsmere" --version | grep -qx 'drowsmere [0-9.]*' || fail "the packaged drowsmere --version"
"$scratch/root/usr/bin/toolkit-tour" --version | grep -qx 'toolkit-tour [0-9.]*' || fail "the packaged toolkit-tour --version"
"$scratch/root/usr/bin/drowsmere-picture" --version | grep -qx 'drowsmere-picture [0-9.]*' || fail "the packaged drowsmere-picture --version"
status=0
(cd "$scratch/run" && "$scratch/root/usr/bin/drowsmere" --frames show --key-at 0.5 \
    --dir "$scratch/root/usr/share/drowsmere" >/dev/null) || status=$?
[[ $status -eq 1 ]] || fail "the packaged show ended with $status, not 1"
[[ -f "$scratch/run/show/frames.csv" ]] || fail "the packaged show wrote no frames"
for page in man6/drowsmere.6.gz man6/toolkit-tour.6.gz man1/drowsmere-picture.1.gz; do
    zcat "$scratch/root/usr/share/man/$page" | grep -q '^\.SH EXAMPLES' || fail "$page has no EXAMPLES section"
done
if command -v lintian >/dev/null; then
    lintian "$deb" >"$scratch/lintian.txt" 2>&1 || true
    ! grep -q '^E:' "$scratch/lintian.txt" || { cat "$scratch/lintian.txt"; fail "lintian finds errors in the package"; }
else
    echo "lintian is missing (scripts/deps.sh package): the package's own checks are skipped"
fi
desktop="$scratch/root/usr/share/applications/drowsmere.desktop"
[[ -f "$desktop" && -f "$scratch/root/usr/share/icons/hicolor/scalable/apps/drowsmere.svg" ]] ||
    fail "the package has no menu entry or icon for the show"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the menu entry does not validate"
fi
# Installed, the show finds its picture in its own share folder from any folder.
status=0
(cd "$scratch/run" && "$scratch/prefix/bin/drowsmere" --frames installed --key-at 0.5 >out.txt 2>err.txt) || status=$?
[[ $status -eq 1 && -f "$scratch/run/installed/frames.csv" ]] || { cat "$scratch/run/err.txt"; fail "the installed show ended with $status"; }
! grep -q 'not found' "$scratch/run/out.txt" || fail "the installed show did not find its picture"
zcat "$scratch/root/usr/share/man/man6/drowsmere.6.gz" | grep -q 'key\\-at' || fail "the manual page does not carry --help's options"
zcat "$scratch/root/usr/share/man/man1/drowsmere-picture.1.gz" | grep -q 'tone' || fail "drowsmere-picture's manual page does not carry its options"
echo "ok"
