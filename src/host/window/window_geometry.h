#pragma once
// Where the picture goes in a window of any shape. A VGA monitor showed both
// 320x200 and 640x200 across a 4:3 screen, so the picture area is always 4:3
// (a graphics pixel 1.2 times taller than wide); it is scaled by whole steps
// of 320x240 so that it stays sharp, and the rest of the window is black.
namespace host {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture area at `scale` (1 = 320x240): the window's starting size.
PixelRect picture_size_at_scale(int scale);

// The scale a window opens at on a desktop whose usable area (the screen
// less its panels) is `width` x `height`: the largest whole step whose
// 320x240 multiple leaves a tenth of the area free each way, for the window's
// frame and some desktop around it; at least 2, where a smaller screen would
// make the picture too small to read.
int comfortable_scale(int width, int height);

// The picture area inside a drawable area of `width` x `height` pixels: the
// largest whole scale that fits, centred. A window smaller than 320x240 still
// shows the whole picture, shrunk to the largest 4:3 area that fits.
PixelRect letterbox(int width, int height);

// The largest 4:3 area that fits, centred: where the picture goes when it is
// scaled sharp, which needs no whole steps of the area itself.
PixelRect fit_4_3(int width, int height);

// Square pixels: the picture (`picture_width` x `picture_height`) at the
// largest whole factor that fits, centred; shrunk to fit, keeping its shape,
// when even one step does not.
PixelRect square_pixels(int width, int height, int picture_width, int picture_height);


}  // namespace host
