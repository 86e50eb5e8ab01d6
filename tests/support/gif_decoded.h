/*
 * Decodes a whole GIF and replays its frames in order onto one screen that starts black. Each
 * frame is drawn over what the earlier ones left, and a copy of the full screen is kept with the
 * frame's timing and placement. Problems are reported as test failures that do not stop the
 * caller.
 */
#pragma once
// A GIF read back with giflib, and the pictures a player shows from it.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "monitor/frame_image.h"

namespace gif_testing {

struct DecodedFrame {
    int left, top, width, height;
    int delay_cs;
    int disposal;
    bool has_local_table;
    int transparent;  // -1: none
    std::vector<host::Rgb8> shown;  // the whole screen after this frame, as a player composes it
};

struct DecodedGif {
    int width = 0, height = 0;
    std::vector<DecodedFrame> frames;
    int total_cs() const;
};

// Fails the calling test (and returns an empty GIF) when the file does not decode.
inline int DecodedGif::total_cs() const {
    int total = 0;
    for (const DecodedFrame& f : frames) total += f.delay_cs;
    return total;
}

inline DecodedGif decode_gif(const std::filesystem::path& path) {
    DecodedGif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, nullptr);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<host::Rgb8> screen(static_cast<std::size_t>(out.width * out.height), host::Rgb8{0, 0, 0});
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        // A frame without a graphics control extension gets delay 0 and transparent index -1 from
        // giflib, and -1 equals no pixel index, so its pixels are all drawn.
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        EXPECT_NE(map, nullptr) << "frame " << i << " has no colour table";
        EXPECT_LE(d.Left + d.Width, out.width);
        EXPECT_LE(d.Top + d.Height, out.height);
        // EXPECT only records a failure and goes on, so the bounds are tested again to keep the
        // drawing inside the screen; a frame that fails is still listed, with the screen
        // unchanged.
        if (map && d.Left + d.Width <= out.width && d.Top + d.Height <= out.height) {
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int index = image.RasterBits[y * d.Width + x];
                    if (index == control.TransparentColor) continue;
                    const GifColorType c = map->Colors[index];
                    // With a screen 320 wide, pixel (3, 1) of a frame at left 10, top 2 lands at
                    // (2 + 1) * 320 + 10 + 3 = 973.
                    screen[static_cast<std::size_t>((d.Top + y) * out.width + d.Left + x)] = {c.Red, c.Green, c.Blue};
                }
        }
        out.frames.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime, control.DisposalMode,
                              d.ColorMap != nullptr, control.TransparentColor, screen});
    }
    DGifCloseFile(gif, nullptr);
    return out;
}

}  // namespace gif_testing
