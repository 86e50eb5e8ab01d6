#pragma once

// A supersampled tone buffer: the eye is drawn at several samples per frame
// pixel and averaged down, which smooths edges without a palette to blend in.

#include <cstddef>
#include <vector>

namespace drowsmere::tools {

class ToneCanvas {
public:
    ToneCanvas(int width, int height, int samples_per_pixel)
        : width_(width * samples_per_pixel),
          height_(height * samples_per_pixel),
          scale_(samples_per_pixel),
          tones_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0) {}

    int sample_width() const { return width_; }
    int sample_height() const { return height_; }
    int scale() const { return scale_; }

    // Frame coordinates of a sample's centre.
    double frame_x(int sx) const { return (sx + 0.5) / scale_; }
    double frame_y(int sy) const { return (sy + 0.5) / scale_; }

    double& at(int sx, int sy) { return tones_[index_of(sx, sy)]; }
    double at(int sx, int sy) const { return tones_[index_of(sx, sy)]; }

    double pixel_average(int x, int y) const {
        double sum = 0.0;
        for (int j = 0; j < scale_; ++j) {
            for (int i = 0; i < scale_; ++i) {
                sum += at(x * scale_ + i, y * scale_ + j);
            }
        }
        return sum / (scale_ * scale_);
    }

private:
    std::size_t index_of(int sx, int sy) const {
        return static_cast<std::size_t>(sy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(sx);
    }

    int width_;
    int height_;
    int scale_;
    std::vector<double> tones_;
};

}  // namespace drowsmere::tools
