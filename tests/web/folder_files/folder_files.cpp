// Ends with the first byte of data/level.dat, read as the program reads any
// of its files; with 0 when it cannot be read, and with 3 when a file from
// outside its folder was handed to it.
#include <drowsmere/toolkit.h>

using namespace drowsmere;

int dos_main() {
    if (file_exists("../secret.dat")) return 3;
    Picture level{};
    picture_alloc(&level);
    if (!level.pixels) return 9;
    // The header is the file's first 128 bytes; a short file leaves the rest
    // as end-of-file bytes, and one that cannot be opened leaves all zero.
    load_pcx("data/level.dat", &level, false);
    const int first = level.header[0];
    picture_free(&level);
    return first;
}
