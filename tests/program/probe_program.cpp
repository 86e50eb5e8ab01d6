// A program made with drowsmere_add_program, as anyone's is, whose exit
// status tells what it found: the memory it was given, the folder it runs
// in, and whether a key came.
#include <drowsmere/toolkit.h>

using namespace drowsmere;

int dos_main() {
    if (!dbuf_alloc(200)) return 9;
    set_video_mode(0x13);
    // Ends with status 1 when the folder has no eye.dat.
    load_picture_into("eye.dat", double_buffer.block);
    for (int frame = 0; frame < 70; ++frame) {
        if (key_waiting()) return 7;
        // A pixel more each frame, so that every frame is a picture of its own.
        dbuf_put_pixel(static_cast<std::int16_t>(frame), 0, 255);
        wait_retrace();
        dbuf_present(double_buffer.block);
    }
    dbuf_free();
    return 6;
}
