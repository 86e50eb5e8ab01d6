#include "show/picture_stage.h"
#include "show/show.h"
#include "toolkit/frame_buffer.h"

void run_show() {
    dbuf_clear(0);
    load_picture_into(picture_file_name, double_buffer.block);
    dbuf_present(double_buffer.block);
}
