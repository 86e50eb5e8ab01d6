#!/usr/bin/env bash
# The installed package as its users meet it:
#  - cmake --install into a fresh prefix; the example built out of tree
#    against it with find_package(Drowsmere), and played with --frames;
#  - pictures converted at build time with drowsmere_add_pictures, found
#    and loaded by the program they are for, run from its build folder;
#  - a program built with pkg-config alone;
#  - only <drowsmere/...> on the include path, with pkg-config's flags and
#    the CMake targets' alike;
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
for tool in cmake pkg-config cpack dpkg-deb help2man python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "install"; }
for file in bin/drowsmere bin/toolkit-tour bin/drowsmere-picture include/drowsmere/toolkit.h include/drowsmere/program.h \
            include/drowsmere/toolkit/sprite.h include/drowsmere/pc/hardware_numbers.h \
            lib/libdrowsmere_toolkit.a lib/libdrowsmere_host.a lib/libdrowsmere_pc.a \
            lib/cmake/Drowsmere/DrowsmereConfig.cmake lib/cmake/Drowsmere/DrowsmerePictures.cmake \
            lib/pkgconfig/drowsmere.pc \
            share/man/man6/drowsmere.6.gz share/drowsmere/eye.dat share/doc/drowsmere/toolkit.md; do
    [[ -f "$scratch/prefix/$file" ]] || fail "the install has no $file"
done
# Only the toolkit's and the entry's headers are public: no layer above them.
[[ ! -e "$scratch/prefix/include/drowsmere/show" && ! -e "$scratch/prefix/include/drowsmere/host" ]] ||
    fail "the install carries private headers"
# A program's include folder gains one name, drowsmere/, and nothing beside it.
beside=$(find "$scratch/prefix/include" -mindepth 1 -maxdepth 1 ! -name drowsmere -printf '%f ')
[[ -z "$beside" ]] || fail "the install's include folder holds ${beside}beside drowsmere/"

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
pictures=$(grep -c ',13h$' "$scratch/run/frames/frames.csv")
# One second at 70 retraces a second, every frame a new picture; then the
# goodbye it prints as it returns, on the text screen.
(( pictures >= 70 && pictures <= 72 )) || fail "starfield wrote $pictures pictures in one second"
[[ $(tail -n 1 "$scratch/run/frames/frames.csv") == *,03h ]] || fail "starfield's goodbye is in no picture"
grep -q 'thanks for watching' "$scratch/run/out.txt" || fail "starfield's goodbye is missing"
status=0
(cd "$scratch/run" && "$starfield" --frames small --memory 32 >out.txt 2>err.txt) || status=$?
[[ $status -eq 1 ]] || fail "starfield without memory ended with $status, not its own 1"
grep -q 'Not enough memory' "$scratch/run/out.txt" || fail "starfield did not say why it ended"
"$starfield" --version | grep -qx 'starfield 1.0' || fail "starfield --version"

echo "== pictures converted at build time, for the program that loads them"
mkdir "$scratch/art"
# art.png: a 4-bit palette PNG, pixel (x, y) = (x / 20 + y / 25) mod 16,
# entry i = (16 i + 3, 255 - 16 i, 7 i + 2). flat.png: RGB, all (200, 30, 90).
python3 - "$scratch/art" <<'PNG'
import struct, sys, zlib
def png(path, width, height, colour_type, depth, rows, palette=b""):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    data = zlib.compress(b"".join(b"\0" + row for row in rows))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
                  + (chunk(b"PLTE", palette) if palette else b"") + chunk(b"IDAT", data) + chunk(b"IEND", b""))
def packed(indexes):
    return bytes(indexes[i] << 4 | indexes[i + 1] for i in range(0, len(indexes), 2))
rows = [packed([(x // 20 + y // 25) % 16 for x in range(320)]) for y in range(200)]
palette = b"".join(bytes([16 * i + 3, 255 - 16 * i, 7 * i + 2]) for i in range(16))
png(sys.argv[1] + "/art.png", 320, 200, 3, 4, rows, palette)
png(sys.argv[1] + "/flat.png", 320, 200, 2, 8, [bytes([200, 30, 90] * 320)] * 200)
PNG
cat >"$scratch/art/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(art LANGUAGES CXX)
find_package(Drowsmere REQUIRED)
drowsmere_add_program(art art.cpp)
drowsmere_add_pictures(art art.png EXACT)
drowsmere_add_pictures(art flat.png FOR any OPTIONS --no-dither)
CMAKE
cat >"$scratch/art/art.cpp" <<'PROGRAM'
#include <drowsmere/toolkit.h>
using namespace drowsmere;
// 42 when both pictures are there as converted; another status says which is not.
int dos_main() {
    if (!file_exists("art.pcx") || !file_exists("flat.pcx")) return 3;
    Picture picture{};
    picture_alloc(&picture);
    load_pcx("art.pcx", &picture, true);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (picture.pixels[y * 320 + x] != (x / 20 + y / 25) % 16) return 4;
    for (int i = 0; i < 16; ++i)
        if (picture.palette[i].red != (16 * i + 3) >> 2 || picture.palette[i].green != (255 - 16 * i) >> 2 ||
            picture.palette[i].blue != (7 * i + 2) >> 2)
            return 5;
    DacColour dac{};
    get_dac_entry(5, &dac);
    if (dac.red != (16 * 5 + 3) >> 2) return 6;
    // The nearest DAC colour of (200, 30, 90) is (49, 7, 22), one index for all.
    load_pcx("flat.pcx", &picture, false);
    for (int i = 0; i < 64000; ++i)
        if (picture.pixels[i] != picture.pixels[0]) return 7;
    const DacColour& flat = picture.palette[picture.pixels[0]];
    if (flat.red != 49 || flat.green != 7 || flat.blue != 22) return 8;
    picture_free(&picture);
    return 42;
}
PROGRAM
cmake -S "$scratch/art" -B "$scratch/art-build" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
    -DCMAKE_BUILD_TYPE=Release >"$scratch/art-configure.log" 2>&1 || { cat "$scratch/art-configure.log"; fail "configure the pictures' program"; }
cmake --build "$scratch/art-build" -j4 >"$scratch/art-build.log" 2>&1 || { cat "$scratch/art-build.log"; fail "build the pictures' program"; }
grep -rqs "$scratch/prefix/bin/drowsmere-picture" "$scratch/art-build/CMakeFiles" "$scratch/art-build/Makefile" ||
    fail "the pictures were not made by the installed converter"
for picture in art.pcx flat.pcx; do
    [[ -f "$scratch/art-build/$picture" ]] || fail "drowsmere_add_pictures made no $picture beside the program"
done
status=0
(cd "$scratch/art-build" && ./art --frames frames >/dev/null 2>"$scratch/art-err.txt") || status=$?
[[ $status -eq 42 ]] || { cat "$scratch/art-err.txt"; fail "the pictures' program ended with $status, not 42"; }
# A changed picture is converted again by the next build, and only it.
sleep 1
touch "$scratch/art/flat.png"
cmake --build "$scratch/art-build" >"$scratch/art-rebuild.log" 2>&1 || { cat "$scratch/art-rebuild.log"; fail "rebuild"; }
grep -q "Converting flat.png" "$scratch/art-rebuild.log" || fail "a changed picture was not converted again"
! grep -q "Converting art.png" "$scratch/art-rebuild.log" || fail "an unchanged picture was converted again"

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

echo "== only <drowsmere/...> is on the package's include path"
# The layers' own names for their headers stay inside the tree: with the
# package's flags, pkg-config's and the CMake targets', "toolkit/draw.h" is
# not found and <drowsmere/toolkit.h>, which includes it, is.
mkdir "$scratch/reach"
printf '#include "toolkit/draw.h"\nint main() { return 0; }\n' >"$scratch/reach/inside.cpp"
printf '#include <drowsmere/toolkit.h>\nint main() { return drowsmere::key_waiting() ? 1 : 0; }\n' \
    >"$scratch/reach/public.cpp"
# shellcheck disable=SC2046
c++ -fsyntax-only $(pkg-config --cflags drowsmere) "$scratch/reach/public.cpp" ||
    fail "<drowsmere/toolkit.h> does not compile with pkg-config's flags"
# shellcheck disable=SC2046
! c++ -fsyntax-only $(pkg-config --cflags drowsmere) "$scratch/reach/inside.cpp" 2>"$scratch/reach/inside.txt" ||
    fail "\"toolkit/draw.h\" compiles with pkg-config's flags: the package exposes the toolkit's internals"
grep -q 'toolkit/draw.h' "$scratch/reach/inside.txt" || { cat "$scratch/reach/inside.txt"; fail "\"toolkit/draw.h\" failed for another reason"; }
cat >"$scratch/reach/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(reach LANGUAGES CXX)
find_package(Drowsmere REQUIRED)
foreach(name inside public)
  add_library(${name} OBJECT ${name}.cpp)
  target_link_libraries(${name} PRIVATE Drowsmere::toolkit Drowsmere::host)
endforeach()
CMAKE
cmake -S "$scratch/reach" -B "$scratch/reach-build" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
    >"$scratch/reach-configure.log" 2>&1 || { cat "$scratch/reach-configure.log"; fail "configure the include probes"; }
cmake --build "$scratch/reach-build" --target public >"$scratch/reach-public.log" 2>&1 ||
    { cat "$scratch/reach-public.log"; fail "<drowsmere/toolkit.h> does not compile with the CMake targets"; }
! cmake --build "$scratch/reach-build" --target inside >"$scratch/reach-inside.log" 2>&1 ||
    fail "\"toolkit/draw.h\" compiles with the CMake targets: the package exposes the toolkit's internals"
grep -q 'toolkit/draw.h' "$scratch/reach-inside.log" || { cat "$scratch/reach-inside.log"; fail "\"toolkit/draw.h\" failed for another reason"; }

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
# Menus that take no SVG take a PNG of the size they show.
for size in 48 256; do
    icon="$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/drowsmere.png"
    [[ -f "$icon" ]] || fail "the package has no ${size}x${size} icon"
    # A PNG's width and height are the two big-endian words after its IHDR tag.
    shape=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a && $shape == "${size}x${size}" ]] ||
        fail "the ${size}x${size} icon is no PNG of that size (it is $shape)"
done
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
