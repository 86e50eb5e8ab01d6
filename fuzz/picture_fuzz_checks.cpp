/*
 * Aborts as soon as a stage's result breaks one of its conditions, so that the fuzzer keeps the
 * input that did it. The stage and tone counters are raised as inputs get through and printed when
 * the process ends. Apart from them, the allocation hooks keep a running byte total, and an
 * InputMemoryBudget sets the baseline and limit that total is held to. The read-back check also
 * reads the DAC, so it has to run while the loaded palette is still there.
 */
#include "picture_fuzz_checks.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "toolkit/hardware.h"

namespace picture = drowsmere::picture;

namespace fuzz {
namespace {

constexpr std::size_t screen_pixels = 320u * 200u;
// Taken from the last enumerator, so a stage added after read_back must be named here, or
// reached() would write past the counters.
constexpr std::size_t stage_count = static_cast<std::size_t>(Stage::read_back) + 1;
constexpr std::size_t tone_count = static_cast<std::size_t>(picture::Tone::own) + 1;
constexpr const char* tone_labels[tone_count] = {"colour", "gray", "sepia", "blue", "green", "own"};

std::array<std::uint64_t, stage_count> stage_counts{};
std::array<std::uint64_t, tone_count> tone_counts{};

void require(bool ok) {
    if (!ok) std::abort();
}

// Counted by the sanitizer's allocation hooks from the first input on.
std::atomic<std::int64_t> bytes_in_use{0};
std::atomic<std::int64_t> in_use_at_start{0};
// INT64_MAX stands for no limit: no total can exceed it.
std::atomic<std::int64_t> input_budget{INT64_MAX};

void count_allocation(const volatile void*, std::size_t size) {
    // The atomic += yields the new total, so each thread judges the sum its own allocation
    // produced.
    const std::int64_t now = bytes_in_use += static_cast<std::int64_t>(size);
    const std::int64_t taken = now - in_use_at_start.load();
    const std::int64_t budget = input_budget.load();
    if (taken > budget) {
        input_budget.store(INT64_MAX);  // the report itself may allocate
        std::fprintf(stderr, "picture_fuzz: one input has %lld bytes in use at once, more than its budget of %lld\n",
                     static_cast<long long>(taken), static_cast<long long>(budget));
        std::abort();
    }
}

void count_release(const volatile void* block) {
    // A block older than the hooks is subtracted without ever having been added, so the total can
    // drop below zero; only its distance from the baseline counts.
    bytes_in_use.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
}

// CIE L* of a 6-bit DAC colour as the VGA shows it (the low two bits of each
// 8-bit component repeat the high ones), worked out here on its own so that
// the order is checked by another hand than the one that sorted it.
double cie_lightness(const picture::Rgb6& colour) {
    auto linear = [](std::uint8_t six_bit) {
        // 63 becomes 252 | 3 = 255, exactly 1.0, and 32 becomes 128 | 2 = 130.
        const double c = ((six_bit << 2) | (six_bit >> 4)) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
    // Both branches give 8 where they meet; white comes out at 100 and black at 0.
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// Equal colours pass too, so a caller that wants a real step must test for inequality as well.
bool no_component_down(const picture::Rgb6& a, const picture::Rgb6& b) {
    return b.red >= a.red && b.green >= a.green && b.blue >= a.blue;
}

// Reads two bytes, so the caller must have checked the size first. Bytes 63 and 1 give 63 + 256 =
// 319.
std::uint16_t little_endian(const std::vector<std::uint8_t>& file, std::size_t at) {
    return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}

void print_stages() {
    // Matched to the enumerators by position alone, so the two orders must stay the same.
    static constexpr const char* labels[stage_count] = {"inputs", "decoded", "fitted",
                                                        "coloured", "PCX written", "read back"};
    std::fprintf(stderr, "picture_fuzz stages:");
    for (std::size_t i = 0; i < stage_count; ++i)
        std::fprintf(stderr, " %s %llu%s", labels[i], static_cast<unsigned long long>(stage_counts[i]),
                     i + 1 < stage_count ? "," : "\n");
    std::fprintf(stderr, "picture_fuzz colours by tone:");
    for (std::size_t i = 0; i < tone_count; ++i)
        std::fprintf(stderr, " %s %llu", tone_labels[i], static_cast<unsigned long long>(tone_counts[i]));
    std::fprintf(stderr, "\n");
}

}  // namespace

void reached(Stage stage) { ++stage_counts[static_cast<std::size_t>(stage)]; }

// Counts the quantized stage itself; calling reached() for it as well would count the input twice.
void reached_tone(picture::Tone tone) {
    reached(Stage::quantized);
    ++tone_counts[static_cast<std::size_t>(tone)];
}

// std::abort skips exit handlers, so a run that ends in a failed check prints no counts.
void report_stages_at_exit() { std::atexit(print_stages); }

InputMemoryBudget::InputMemoryBudget(std::size_t bytes) {
    // Static, so the hooks go in once, with the first budget; installed again, they would count
    // every block twice.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(count_allocation, count_release) != 0;
    require(hooked);
    // The baseline goes in before the limit, or another thread's allocation could be held to the
    // new limit from an old baseline. Budgets don't nest, since the destructor lifts the limit
    // outright.
    in_use_at_start.store(bytes_in_use.load());
    input_budget.store(static_cast<std::int64_t>(bytes));
}

// libFuzzer's own work between inputs is not the input's to pay for.
InputMemoryBudget::~InputMemoryBudget() { input_budget.store(INT64_MAX); }

void check_decoded(const picture::RgbImage& image, const picture::DecodeLimits& limits) {
    // Comes first because a negative side would turn into a huge number in the casts below.
    require(image.width > 0 && image.height > 0);
    require(static_cast<std::uint32_t>(image.width) <= limits.max_side &&
            static_cast<std::uint32_t>(image.height) <= limits.max_side);
    require(image.pixel_count() <= limits.max_pixels);
    require(image.rgb.size() == image.pixel_count() * 3);
}

void check_fitted(const picture::RgbImage& image) {
    require(image.width == 320 && image.height == 200 && image.rgb.size() == screen_pixels * 3);
}

void check_show_picture(const picture::ShowPicture& shown, picture::Tone tone) {
    // 221 + 32 = 253, just short of entries 254 and 255. At the low end, 46 is the first index
    // past the bead banner's ramp in 32-45.
    require(shown.pixels.size() == screen_pixels);
    // Brightened 32 times for the show's fade-in, a pixel must stay below
    // the two entries the show takes for itself.
    require(std::all_of(shown.pixels.begin(), shown.pixels.end(),
                        [](std::uint8_t index) { return index >= 46 && index <= 221; }));
    const picture::Palette& palette = shown.palette;
    require(std::all_of(palette.begin(), palette.end(),
                        [](const picture::Rgb6& c) { return c.red <= 63 && c.green <= 63 && c.blue <= 63; }));
    const picture::Rgb6 black{0, 0, 0}, white{63, 63, 63};
    // The lightness walk stops at 253 because 254 is black again; its 1e-9 only absorbs rounding.
    require(palette[0] == black && palette[253] == white && palette[254] == black && palette[255] == white);
    // Adding one to any index the show ever shows must never look darker.
    for (std::size_t i = 1; i <= 253; ++i)
        require(cie_lightness(palette[i]) >= cie_lightness(palette[i - 1]) - 1e-9);
    // Covers just the indexes a pixel may hold: the last pair is 220 and 221, so all 176 entries
    // differ from their neighbours.
    if (tone != picture::Tone::colour)
        for (std::size_t i = 46; i < 221; ++i)
            require(no_component_down(palette[i], palette[i + 1]) && !(palette[i] == palette[i + 1]));
}

void check_pcx_header(const std::vector<std::uint8_t>& file) {
    // Header, marker and palette. This keeps every offset read below in range and file.size() -
    // 769 from wrapping.
    require(file.size() >= 128 + 1 + 768);
    require(file[0] == 10 && file[2] == 1 && file[3] == 8 && file[65] == 1);
    require(little_endian(file, 4) == 0 && little_endian(file, 6) == 0);
    // The window's last column and row are inclusive: 320 - 1 and 200 - 1.
    require(little_endian(file, 8) == 319 && little_endian(file, 10) == 199);
    require(little_endian(file, 66) == 320);
    require(file[file.size() - 769] == 12);
}

void check_read_back(const drowsmere::Picture& loaded, const picture::ShowPicture& written) {
    // The length comes from `written` alone, so `loaded` must hold at least that many pixels, plus
    // the marker byte read next.
    require(std::equal(written.pixels.begin(), written.pixels.end(), loaded.pixels));
    // The byte after the last row is the palette's marker.
    require(loaded.pixels[screen_pixels] == 12);
    for (int i = 0; i < 256; ++i) {
        const picture::Rgb6& colour = written.palette[static_cast<std::size_t>(i)];
        const drowsmere::DacColour& stored = loaded.palette[i];
        require(stored.red == colour.red && stored.green == colour.green && stored.blue == colour.blue);
        drowsmere::DacColour shown{};
        drowsmere::get_dac_entry(static_cast<std::uint8_t>(i), &shown);
        require(shown.red == colour.red && shown.green == colour.green && shown.blue == colour.blue);
    }
}

}  // namespace fuzz
