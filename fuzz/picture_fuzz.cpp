// Feeds arbitrary bytes to drowsmere-picture's whole conversion, one stage
// after another as convert_picture runs them: decode (PNG or JPEG, with the
// size checks and the EXIF turn), fit to the screen, choose the colours (full
// colour or one of the tone ramps), write the PCX file, and read that file
// back with the show's own reader on the virtual PC. A refusal of the file is
// fine; a crash, a leak, a bad access, an allocation past the run's limit, or
// a stage's result that breaks what it promises is a finding.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "fuzz_machine.h"
#include "picture/convert_picture.h"
#include "picture_fuzz_checks.h"
#include "toolkit/picture.h"

namespace picture = drowsmere::picture;
using drowsmere::Picture;

namespace {

constexpr const char* file_name = "picture.pcx";

// The side is the program's own, so the side checks take the same branches;
// the area is a sixteenth of it. A 1-bit PNG of that many pixels fits in a
// kilobyte, so the fuzzer makes such pictures often: at this size one goes
// through every stage in a fraction of a second, and a progressive JPEG's
// coefficients stay far under the run's memory limit.
constexpr picture::DecodeLimits fuzz_limits{picture::DecodeLimits{}.max_side, 1u << 22};

// What the converter may cost for a file: a fixed part for the libraries'
// own state and 6 bytes a pixel of the largest picture it accepts here. A
// file that claims more than it holds must not buy more.
constexpr std::size_t memory_budget = (std::size_t{64} << 20) + 6 * fuzz_limits.max_pixels;

// The file's length picks the options, so that appending a byte (which
// either format ignores past its end) reaches another way through.
picture::ConvertOptions options_for(std::size_t size) {
    constexpr picture::Tone tones[] = {picture::Tone::colour, picture::Tone::gray,  picture::Tone::sepia,
                                       picture::Tone::blue,   picture::Tone::green, picture::Tone::own};
    picture::ConvertOptions options;
    options.fit = (size & 1) != 0 ? picture::Fit::pad : picture::Fit::crop;
    options.dither = (size & 2) == 0;
    options.tone = tones[(size >> 2) % std::size(tones)];
    options.limits = fuzz_limits;
    return options;
}

// The PCX file through the show's reader, as the show loads its picture.
void read_back(const std::vector<std::uint8_t>& file, const picture::ShowPicture& shown) {
    pc::Machine& vm = fuzz::machine();
    vm.files().mount_in_memory(file_name, file);
    Picture loaded{};
    picture_alloc(&loaded);
    if (!loaded.pixels) std::abort();
    load_pcx(file_name, &loaded, true);
    fuzz::check_read_back(loaded, shown);
    if (vm.files().open_count() != 0) std::abort();
    picture_free(&loaded);
    if (vm.memory().block_count() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    // libimagequant shares its work among OpenMP threads, whose spinning
    // costs a shared machine more than it saves on one 320x200 picture, and
    // whose order may change the colours it picks: one thread keeps every
    // input's run the same.
    using SetThreads = void (*)(int);
    if (auto set_threads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set_threads(1);
    fuzz::report_stages_at_exit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const picture::ConvertOptions options = options_for(size);
    const fuzz::InputMemoryBudget budget(memory_budget);
    fuzz::reached(fuzz::Stage::input);

    picture::RgbImage decoded;
    try {
        decoded = picture::decode_picture(file, options.limits);
    } catch (const picture::BadPicture&) {
        return 0;
    }
    fuzz::check_decoded(decoded, options.limits);
    fuzz::reached(fuzz::Stage::decoded);

    picture::RgbImage fitted;
    try {
        fitted = picture::fit_to_screen(decoded, options.fit);
    } catch (const picture::BadPicture&) {
        return 0;
    }
    fuzz::check_fitted(fitted);
    fuzz::reached(fuzz::Stage::fitted);

    const picture::ShowPicture shown = picture::quantize_for_show(fitted, options);
    fuzz::check_show_picture(shown, options.tone);
    fuzz::reached_tone(options.tone);

    const std::vector<std::uint8_t> pcx = picture::encode_show_picture(shown);
    fuzz::check_pcx_header(pcx);
    fuzz::reached(fuzz::Stage::encoded);

    read_back(pcx, shown);
    fuzz::reached(fuzz::Stage::read_back);
    return 0;
}
