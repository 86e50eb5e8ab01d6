// libjpeg-turbo through its libjpeg interface, for what its TurboJPEG one
// hides: the scans of a progressive file are counted as each starts, so a
// file of endless scans is refused before it costs minutes, and a warning
// (data that ends early, a corrupt segment) stops decoding instead of being
// patched over with grey.
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "picture/photo_orientation.h"
#include "picture/picture_decode.h"
#include "picture/screen_fit.h"

namespace drowsmere::picture {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the step that failed. Each step is
// a member function whose locals need no destructor, so the jump crosses no
// C++ object.
class JpegReader {
public:
    JpegReader(std::span<const std::uint8_t> bytes, int most_scans) : bytes_(bytes), most_scans_(most_scans) {
        info_.err = jpeg_std_error(&errors_);
        errors_.error_exit = on_error;
        errors_.emit_message = on_message;
        info_.client_data = this;
        progress_.progress_monitor = on_progress;
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }  // also before create: it checks
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    bool read_header() {
        if (setjmp(jump_)) return false;
        jpeg_create_decompress(&info_);
        info_.progress = &progress_;
        jpeg_mem_src(&info_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
        jpeg_read_header(&info_, TRUE);
        return true;
    }

    // `eighths` of the picture's size: libjpeg-turbo leaves out the finer
    // frequencies of each block instead of decoding them and throwing them
    // away, for a fraction of the time and memory.
    bool start(int eighths) {
        if (setjmp(jump_)) return false;
        info_.scale_num = static_cast<unsigned>(eighths);
        info_.scale_denom = 8;
        info_.out_color_space = JCS_RGB;
        info_.dct_method = JDCT_ISLOW;  // the accurate one; the fast ones band smooth skies
        jpeg_start_decompress(&info_);  // a progressive file is read whole here
        return true;
    }

    bool read_rows(RgbImage& out) {
        if (setjmp(jump_)) return false;
        while (info_.output_scanline < info_.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION first = info_.output_scanline;
            JDIMENSION count = 0;
            while (count < 16 && first + count < info_.output_height) {
                rows[count] = out.at(0, static_cast<int>(first + count));
                ++count;
            }
            jpeg_read_scanlines(&info_, rows, count);
        }
        jpeg_finish_decompress(&info_);
        return true;
    }

    const jpeg_decompress_struct& info() const { return info_; }

    [[noreturn]] void refuse(const char* what) const {
        if (too_many_scans_)
            throw BadPicture("a progressive JPEG of more than " + std::to_string(most_scans_) +
                             " scans (real photos have about ten); save it again as an ordinary JPEG");
        if (code_ == JWRN_JPEG_EOF) throw BadPicture("a truncated JPEG (the file ends early)");
        throw BadPicture(std::string(what) + " (" + message_ + ")");
    }

private:
    static JpegReader& of(j_common_ptr info) { return *static_cast<JpegReader*>(info->client_data); }

    [[noreturn]] static void on_error(j_common_ptr info) {
        JpegReader& reader = of(info);
        reader.code_ = info->err->msg_code;
        (*info->err->format_message)(info, reader.message_);
        std::longjmp(reader.jump_, 1);
    }

    // A warning is damage: libjpeg would go on and fill what it cannot read
    // with grey. Trace messages (level 0 and up) are not wanted.
    static void on_message(j_common_ptr info, int level) {
        if (level < 0) on_error(info);
    }

    // Called before each step of reading input, so a scan beyond the
    // limit is refused as its header is read, before its data is decoded.
    static void on_progress(j_common_ptr info) {
        JpegReader& reader = of(info);
        if (reader.info_.input_scan_number <= reader.most_scans_) return;
        reader.too_many_scans_ = true;
        std::longjmp(reader.jump_, 1);
    }

    std::span<const std::uint8_t> bytes_;
    int most_scans_;
    jpeg_decompress_struct info_{};
    jpeg_error_mgr errors_{};
    jpeg_progress_mgr progress_{};
    std::jmp_buf jump_{};
    char message_[JMSG_LENGTH_MAX]{};
    int code_ = 0;
    bool too_many_scans_ = false;
};

}  // namespace

RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    JpegReader reader(bytes, limits.max_scans);
    if (!reader.read_header()) reader.refuse("not a readable JPEG");
    const jpeg_decompress_struct& info = reader.info();
    // Turning ink into light needs the printer's colour profile; without it
    // the colours would be guesses.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        throw BadPicture("a CMYK JPEG (made for printing); save it as an RGB picture first");
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB)
        throw BadPicture("a JPEG of " + std::to_string(info.num_components) +
                         " colour components this converter does not know");
    check_picture_size(info.image_width, info.image_height, limits);
    const int orientation = exif_orientation(bytes);
    const auto width = static_cast<int>(info.image_width), height = static_cast<int>(info.image_height);
    const int eighths = turns_sideways(orientation) ? decode_eighths(height, width) : decode_eighths(width, height);
    if (!reader.start(eighths)) reader.refuse("a damaged or truncated JPEG");
    if (info.output_width != (info.image_width * static_cast<unsigned>(eighths) + 7) / 8 ||
        info.output_height != (info.image_height * static_cast<unsigned>(eighths) + 7) / 8 ||
        info.output_components != 3)
        throw BadPicture("a JPEG of a kind this converter cannot turn into RGB");

    RgbImage out(static_cast<int>(info.output_width), static_cast<int>(info.output_height), RgbImage::Unset{});
    if (!reader.read_rows(out)) reader.refuse("a damaged or truncated JPEG");
    return upright(std::move(out), orientation);
}

}  // namespace drowsmere::picture
