#pragma once
// Mode 13h in the terminal's own pixel graphics (sixels or kitty's), drawn by
// chafa. Its canvas, configuration and the terminal's description are made
// once and kept until the picture's place, the cell size, the mode or the
// colours change. A kitty image stays in the terminal's memory until it is
// deleted, so each one is given an id of ours and deleted once the next one
// is up (two ids in turn: the old picture stays until the new one covers it).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/frame_image.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_picture.h"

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
                     PixelMode mode, const TerminalSize& size, TerminalColours colours);
    // The escapes that take the kitty image shown down (empty when none is).
    std::string take_down() const;
    // The terminal has dropped what it showed (it was given back).
    void forget_shown() { kitty_shown_ = 0; }

private:
    void release();
    std::string with_kitty_id(std::string_view printed);

    ChafaCanvasConfig* config_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    ChafaTermInfo* info_ = nullptr;
    CellArea area_{};
    PixelMode mode_ = PixelMode::symbols;
    TerminalColours colours_ = TerminalColours::truecolour;
    std::uint32_t kitty_shown_ = 0;  // 0: none
    int cell_width_ = 0, cell_height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace host
