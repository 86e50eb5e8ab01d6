/*
 * Builds PNG and JPEG bytes for tests, from ordinary pictures to ones with extreme structure or a
 * header that does not match what follows. PNGs are put together by hand: rows with their filter
 * bytes are deflated, wrapped by png_chunk and joined in assembled_png, so a test can choose the
 * header and extra chunks. JPEGs go through libjpeg in Compression, whose false return on a fatal
 * error its callers turn into an exception; grey ones can carry a scan script of their own.
 */
#include "support/hostile_pictures.h"

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/exif_orientation.h"

namespace testing_support {
namespace {

// Most significant byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04.
void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

Bytes deflated(std::span<const std::uint8_t> raw) {
    // compressBound gives the worst-case size, so one compress2 call has room enough; it then sets
    // `size` to the bytes really used, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

Bytes ihdr_chunk(std::uint32_t width, std::uint32_t height, const PngLayout& layout) {
    Bytes data;
    put_u32(data, width);
    put_u32(data, height);
    const std::uint8_t rest[] = {layout.bit_depth, layout.colour_type, 0, 0, layout.adam7 ? std::uint8_t{1} : std::uint8_t{0}};
    data.insert(data.end(), std::begin(rest), std::end(rest));  // ..., deflate, adaptive filters, interlace
    return png_chunk("IHDR", data);
}

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// `before` lands between IHDR and IDAT, `after` between IDAT and IEND, and both must already be
// whole chunks. `scanlines` must carry the filter byte of each row; nothing is checked against the
// header.
Bytes assembled_png(std::uint32_t width, std::uint32_t height, const PngLayout& layout,
                    std::span<const std::uint8_t> scanlines, std::span<const std::uint8_t> before,
                    std::span<const std::uint8_t> after) {
    Bytes out(std::begin(png_signature), std::end(png_signature));
    append(out, ihdr_chunk(width, height, layout));
    append(out, before);
    append(out, png_chunk("IDAT", deflated(scanlines)));
    append(out, after);
    append(out, png_chunk("IEND", {}));
    return out;
}

// libjpeg's fatal errors jump back here instead of ending the test program.
struct Compression {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compression() {
        // The error manager has to be in place before jpeg_create_compress, which can itself fail.
        // That call keeps err and client_data, so the handler can find its way back to this
        // object.
        info.err = jpeg_std_error(&errors);
        errors.error_exit = [](j_common_ptr common) {
            std::longjmp(static_cast<Compression*>(common->client_data)->jump, 1);
        };
        info.client_data = this;
    }
    ~Compression() {
        jpeg_destroy_compress(&info);
        // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, so
        // jpeg_destroy_compress does not release it.
        std::free(buffer);
    }
    // A copy would share the buffer, and libjpeg holds the addresses of this object and its
    // members.
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;

    // `scans` null: baseline, or libjpeg's standard progression when `progressive`.
    bool write(int width, int height, int components, const std::uint8_t* pixels, const jpeg_scan_info* scans,
               int scan_count, bool progressive, bool full_chroma = false) {
        // setjmp gives 0 on the way in and 1 when error_exit jumps back, so a fatal error anywhere
        // below ends as false.
        if (setjmp(jump)) return false;
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = components;
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        // The defaults depend on in_color_space and overwrite sampling and scan settings, so the
        // colour space is set before this call and the choices below come after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        // A factor of 1 for each component stores the colour planes at full resolution; libjpeg's
        // default for RGB input halves them both ways.
        if (full_chroma)
            for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        if (progressive) jpeg_simple_progression(&info);
        if (scans) {
            info.scan_info = scans;
            info.num_scans = scan_count;
        }
        jpeg_start_compress(&info, TRUE);
        const std::size_t row_bytes = info.image_width * static_cast<std::size_t>(components);
        // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * row_bytes);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        return true;
    }
};

Bytes grey_jpeg(int width, int height, std::span<const std::uint8_t> grey, const std::vector<jpeg_scan_info>& scans) {
    // The compressor reads width * height bytes through a bare pointer, so a shorter span would be
    // read past its end.
    if (grey.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("the grey picture is not width x height bytes");
    Compression compression;
    if (!compression.write(width, height, 1, grey.data(), scans.empty() ? nullptr : scans.data(),
                           static_cast<int>(scans.size()), false))
        throw std::runtime_error("libjpeg would not write the JPEG");
    // The bytes are copied out before `compression` is destroyed and frees its buffer.
    return Bytes(compression.buffer, compression.buffer + compression.size);
}

// One scan of the single grey component: coefficients `first` to `last`, sent down to bit `low`.
// `high` is 0 for the first scan of a band, and for a refinement the `low` of the scan before it.
jpeg_scan_info scan(int first, int last, int high, int low) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = 0;
    s.Ss = first;
    s.Se = last;
    s.Ah = high;
    s.Al = low;
    return s;
}

}  // namespace

Bytes png_chunk(std::string_view type, std::span<const std::uint8_t> data) {
    // Each part copied to its place: gcc's overflow warnings misread a chain of inserts.
    Bytes out(4 + 4 + data.size() + 4);
    const auto put_at = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    // The length counts the data alone, while the CRC covers type and data. With 13 bytes of data
    // the chunk is 25 bytes long and the CRC starts at 8 + 13 = 21.
    put_at(0, static_cast<std::uint32_t>(data.size()));
    // A longer type is cut to four bytes and a shorter one leaves zeros, so the data starts at
    // byte 8 either way.
    std::copy_n(type.begin(), std::min<std::size_t>(type.size(), 4), out.begin() + 4);
    std::copy(data.begin(), data.end(), out.begin() + 8);
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, static_cast<uInt>(4 + data.size()));
    put_at(8 + data.size(), static_cast<std::uint32_t>(crc));
    return out;
}

Bytes png_of(const picture::RgbImage& image, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    Bytes raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), image.at(0, y), image.at(0, y) + image.stride());
    }
    return assembled_png(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), {}, raw,
                         before, after);
}

Bytes interlaced_png_of(const picture::RgbImage& image) {
    struct Pass {
        int x, y, dx, dy;
    };
    // The start and step of the seven Adam7 passes, in the order PNG requires. A 4x4 picture gives
    // 1, 0, 0, 1, 2, 4 and 8 pixels, each of the 16 once.
    constexpr Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes raw;
    for (const Pass& pass : passes) {
        // At width 4 the second pass, which starts at column 4, is left out; otherwise the row
        // loop would add filter bytes with no pixels behind them.
        if (pass.x >= image.width) continue;  // a pass with no columns has no rows either
        for (int y = pass.y; y < image.height; y += pass.dy) {
            raw.push_back(0);  // no filter
            for (int x = pass.x; x < image.width; x += pass.dx) raw.insert(raw.end(), image.at(x, y), image.at(x, y) + 3);
        }
    }
    PngLayout layout;
    layout.adam7 = true;
    return assembled_png(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), layout,
                         raw, {}, {});
}

// The scanlines go in as given, filter bytes included, so a test can pair a header with rows of
// another size or format.
Bytes png_of_scanlines(std::uint32_t width, std::uint32_t height, const PngLayout& layout,
                       std::span<const std::uint8_t> scanlines) {
    return assembled_png(width, height, layout, scanlines, {}, {});
}

// The chunk states `claimed` as its length but is followed by 100 bytes: "Comment", a zero and 92
// fillers. The file stops there, with no CRC and no IEND, so a claim of 1000 runs past its end.
Bytes png_claiming_chunk(std::string_view type, std::uint32_t claimed) {
    Bytes out(std::begin(png_signature), std::end(png_signature));
    append(out, ihdr_chunk(8, 8, {}));
    put_u32(out, claimed);
    out.insert(out.end(), type.begin(), type.end());
    const std::string_view text = "Comment";
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    out.resize(out.size() + 92, 'x');
    return out;
}

Bytes deflated_zeros(std::size_t size) {
    // In pieces, so that a gigabyte of zeros never is in memory at once.
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("zlib would not start");
    const Bytes zeros(1u << 20, 0);
    Bytes out;
    std::uint8_t piece[1 << 16];
    std::size_t left = size;
    int status = Z_OK;
    do {
        // The same block of zeros is fed again and again: 2.5 MiB goes in as 1, 1 and 0.5 MiB. A
        // size of 0 still makes one round, which writes a complete empty stream.
        const std::size_t now = std::min(left, zeros.size());
        left -= now;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(now);
        // Z_FINISH goes with the last piece only, since it closes the stream and no input may
        // follow it.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = piece;
            stream.avail_out = sizeof piece;
            status = deflate(&stream, flush);
            // A full output piece means deflate may have more waiting, so it is called again until
            // it leaves room; only then has it used up the input and may next_in be set anew.
            out.insert(out.end(), piece, piece + (sizeof piece - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (left > 0 || status != Z_STREAM_END);
    deflateEnd(&stream);
    return out;
}

Bytes exif_block(int orientation) {
    const Bytes saved = exif_orientation_block(orientation, ExifOrder::big_endian);
    constexpr std::size_t exif_header = 6;  // "Exif\0\0", which a PNG does not hold
    // A block no longer than the header would leave nothing to return after the cut.
    if (saved.size() <= exif_header) throw std::runtime_error("libexif wrote no EXIF block");
    return Bytes(saved.begin() + exif_header, saved.end());
}

Bytes progressive_grey_jpeg(int width, int height, std::span<const std::uint8_t> grey, int scans) {
    constexpr int ac_coefficients = 63;
    constexpr int most_refinements = 10;  // libjpeg's bound on Al for 8-bit samples
    // At least one scan for the DC coefficient and one for the AC ones; at most 63 bands of one
    // coefficient, each with a first scan and 10 refinements: 1 + 63 * 11 = 694.
    if (scans < 2 || scans > 1 + ac_coefficients * (1 + most_refinements))
        throw std::invalid_argument("a grey progressive JPEG holds 2 to 694 scans");
    // The DC scan comes first and in full precision, because libjpeg rejects AC scans of a
    // component that has had no DC scan.
    std::vector<jpeg_scan_info> script{scan(0, 0, 0, 0)};
    const int bands = std::min(ac_coefficients, scans - 1);
    // Bands are used up before refinements. For 66 scans there are 63 bands and 2 refinements, so
    // bands 0 and 1 start at bit 1 and the rest at bit 0: 1 + 63 + 2 scans.
    const int refinements = scans - 1 - bands;
    // Band b covers coefficients first..last; the first `refinements %
    // bands` bands take one refinement more than the others.
    std::vector<int> low(static_cast<std::size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        low[static_cast<std::size_t>(b)] = refinements / bands + (b < refinements % bands ? 1 : 0);
        // The integer division leaves no gap or overlap, as each band starts one past the end of
        // the band before. Four bands cover 1-15, 16-31, 32-47 and 48-63.
        const int first = 1 + b * ac_coefficients / bands, last = (b + 1) * ac_coefficients / bands;
        script.push_back(scan(first, last, 0, low[static_cast<std::size_t>(b)]));
    }
    // Bits go from high to low, since a refinement may only add the bit just below what its band
    // already has. A band begun at bit 3 gets 3 to 2, 2 to 1 and 1 to 0, and so ends exact.
    for (int bit = most_refinements; bit >= 1; --bit)
        for (int b = 0; b < bands; ++b)
            if (low[static_cast<std::size_t>(b)] >= bit) {
                const int first = 1 + b * ac_coefficients / bands, last = (b + 1) * ac_coefficients / bands;
                script.push_back(scan(first, last, bit, bit - 1));
            }
    return grey_jpeg(width, height, grey, script);
}

Bytes baseline_grey_jpeg(int width, int height, std::span<const std::uint8_t> grey) {
    return grey_jpeg(width, height, grey, {});
}

std::vector<std::uint8_t> noisy_grey(int width, int height) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A fixed start makes the picture the same on every call, so tests can repeat it.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < grey.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // A ramp of 2 per column plus noise of 0 to 15, kept to 8 bits: column 10 gives 20 to 35,
        // and column 130 wraps from 260 to 4 before the noise is added.
        grey[i] = static_cast<std::uint8_t>((i % static_cast<std::size_t>(width)) * 2 + (state >> 28));
    }
    return grey;
}

Bytes colour_jpeg(const picture::RgbImage& image, JpegScans scans, Chroma chroma) {
    Compression compression;
    // Rows are read as width * 3 bytes one after another, so image.rgb must be packed without
    // padding. The null script leaves the choice of scans to `progressive`.
    if (!compression.write(image.width, image.height, 3, image.rgb.data(), nullptr, 0,
                           scans == JpegScans::progressive, chroma == Chroma::full))
        throw std::runtime_error("libjpeg would not write the JPEG");
    return Bytes(compression.buffer, compression.buffer + compression.size);
}

}  // namespace testing_support
