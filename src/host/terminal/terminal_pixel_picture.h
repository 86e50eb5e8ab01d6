#pragma once
// Mode 13h in the terminal's own pixel graphics (sixels or kitty's), drawn by
// chafa. Its canvas, configuration and the terminal's description are made
// once and kept until the picture's place, the cell size or the mode changes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/terminal_picture.h"
#include "monitor/frame_image.h"

struct ChafaCanvas;
struct ChafaCanvasConfig;
struct ChafaTermInfo;

namespace host {

class PixelPicture {
public:
    PixelPicture() = default;
    ~PixelPicture();
    PixelPicture(const PixelPicture&) = delete;
    PixelPicture& operator=(const PixelPicture&) = delete;

    // The escapes that put the 320x200 picture `pixels` into `area`.
    std::string draw(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette, const CellArea& area,
                     PixelMode mode, const TerminalSize& size);

private:
    void release();

    ChafaCanvasConfig* config_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    ChafaTermInfo* info_ = nullptr;
    CellArea area_{};
    PixelMode mode_ = PixelMode::symbols;
    int cell_width_ = 0, cell_height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace host
