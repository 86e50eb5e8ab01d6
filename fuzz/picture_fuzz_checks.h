#pragma once
// What the picture harness holds each stage of the conversion to, and how far
// its inputs got, kept apart from the code under test so that none of it is
// instrumented for coverage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/convert_picture.h"
#include "toolkit/picture.h"

namespace fuzz {

enum class Stage { input, decoded, fitted, quantized, encoded, read_back };

// Counts one input that got through `stage`.
void reached(Stage stage);
// The same for the colour stage, counted for each tone as well.
void reached_tone(drowsmere::picture::Tone tone);
// Prints the counts on standard error when the process ends.
void report_stages_at_exit();

// While one lives, the input being run may have at most `bytes` more in use
// at once than it found: the first allocation past that aborts, with the
// allocation's stack. The count covers every thread.
class InputMemoryBudget {
public:
    explicit InputMemoryBudget(std::size_t bytes);
    ~InputMemoryBudget();
    InputMemoryBudget(const InputMemoryBudget&) = delete;
    InputMemoryBudget& operator=(const InputMemoryBudget&) = delete;
};

// Each aborts unless its stage's result keeps what the stage promises.
void check_decoded(const drowsmere::picture::RgbImage& image, const drowsmere::picture::DecodeLimits& limits);
void check_fitted(const drowsmere::picture::RgbImage& image);
void check_show_picture(const drowsmere::picture::ShowPicture& picture, drowsmere::picture::Tone tone);
void check_pcx_header(const std::vector<std::uint8_t>& file);
// What the show's reader stored (with the palette applied to the DAC) is the picture written.
void check_read_back(const drowsmere::Picture& loaded, const drowsmere::picture::ShowPicture& written);

}  // namespace fuzz
