// libpng's full reader rather than its simplified one, for what only it
// allows: bounds on the memory a chunk may take, the chunks that do not
// change the picture skipped unread, and the photo's eXIf orientation.
// Its transformations give what the show needs: palette and grey to RGB,
// 16 bits to 8, alpha composited on black, all in sRGB; or, for art already
// made for 256 colours, none at all but unpacking the indexes to a byte each.
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture/indexed_png.h"
#include "picture/photo_orientation.h"
#include "picture/picture_decode.h"
#include "picture/png_chunks.h"

namespace drowsmere::picture {
namespace {

// Real metadata is far below this (a JPEG's EXIF block fits in 64 KiB);
// a larger chunk is skipped instead of being held in memory.
constexpr std::uint32_t largest_chunk_kept = 4u << 20;
// Chunks kept in memory are few here (the eXIf block); the bound stops a
// file of a million small ones from making as many allocations.
constexpr png_uint_32 most_chunks_kept = 64;

// The chunks that change how the picture looks or which way up it is.
// libpng reads the critical ones and tRNS in any case; the rest (text,
// colour profiles, suggested palettes, ...) are skipped without being held
// or decompressed: zTXt and iCCP can inflate a few bytes into gigabytes.
// eXIf is the last entry, so the list without it is the ones before.
constexpr png_byte chunks_read[] = {'g', 'A', 'M', 'A', 0, 's', 'R', 'G', 'B', 0, 'e', 'X', 'I', 'f', 0};
constexpr int chunks_read_count = sizeof chunks_read / 5;

struct MemorySource {
    const std::uint8_t* next;
    std::size_t left;
    bool ran_out;
};

// libpng reports a fatal error by calling on_error, which jumps back to the
// setjmp of the step that failed. Each step is a member function whose
// locals need no destructor, so the jump crosses no C++ object.
struct Failure {
    std::jmp_buf jump;
    char message[200];
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

// Warnings and benign errors (a camera's slightly wrong colour profile, a
// bad checksum on a text chunk) leave the picture as good as it was.
void on_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, std::size_t size) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (size > source->left) {
        source->ran_out = true;
        png_error(png, "the file ends early");
    }
    std::memcpy(out, source->next, size);
    source->next += size;
    source->left -= size;
}

class PngReader {
public:
    explicit PngReader(std::span<const std::uint8_t> bytes) : source_{bytes.data(), bytes.size(), false} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure_, on_error, on_warning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) {
            destroy();
            throw BadPicture("not enough memory to start the PNG decoder");
        }
    }
    ~PngReader() { destroy(); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // libpng's bound on a chunk's memory stops it decompressing a bomb but
    // not keeping an eXIf chunk whole: one longer than the bound is skipped.
    bool read_header(bool keep_exif) {
        if (setjmp(failure_.jump)) return false;
        png_set_read_fn(png_, &source_, read_from_memory);
        png_set_chunk_malloc_max(png_, largest_chunk_kept);
        png_set_chunk_cache_max(png_, most_chunks_kept);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, chunks_read,
                                    keep_exif ? chunks_read_count : chunks_read_count - 1);
        png_read_info(png_, info_);
        return true;
    }

    bool choose_rgb_output() {
        if (setjmp(failure_.jump)) return false;
        png_set_expand(png_);  // palette to RGB, fewer than 8 bits to 8, tRNS to alpha
        png_set_scale_16(png_);
        png_set_gray_to_rgb(png_);
        // A file without gAMA is taken as sRGB, as browsers take it.
        png_set_alpha_mode(png_, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
        // Transparent parts show what is behind them: the black of an empty screen.
        const png_color_16 black{};
        png_set_background_fixed(png_, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return true;
    }

    bool choose_index_output() {
        if (setjmp(failure_.jump)) return false;
        png_set_packing(png_);  // 1, 2 and 4-bit indexes to one byte each
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return true;
    }

    bool read_rows(png_bytepp rows) {
        if (setjmp(failure_.jump)) return false;
        png_read_image(png_, rows);
        return true;
    }

    // The chunks after the pixels: an eXIf block may be among them.
    bool read_end() {
        if (setjmp(failure_.jump)) return false;
        png_read_end(png_, info_);
        return true;
    }

    png_uint_32 width() const { return png_get_image_width(png_, info_); }
    png_uint_32 height() const { return png_get_image_height(png_, info_); }
    std::size_t row_bytes() const { return png_get_rowbytes(png_, info_); }
    int colour_type() const { return png_get_color_type(png_, info_); }

    std::vector<std::array<std::uint8_t, 3>> palette() const {
        png_colorp entries = nullptr;
        int count = 0;
        std::vector<std::array<std::uint8_t, 3>> out;
        if (!png_get_PLTE(png_, info_, &entries, &count) || !entries) return out;
        for (int i = 0; i < count; ++i) out.push_back({entries[i].red, entries[i].green, entries[i].blue});
        return out;
    }

    int orientation() const {
        png_uint_32 size = 0;
        png_bytep exif = nullptr;
        if (!png_get_eXIf_1(png_, info_, &size, &exif) || !exif) return 1;
        return exif_block_orientation(std::span<const std::uint8_t>(exif, size));
    }

    [[noreturn]] void refuse(const char* what) const {
        if (source_.ran_out) throw BadPicture("a truncated PNG (the file ends early)");
        throw BadPicture(std::string(what) + " (" + failure_.message + ")");
    }

private:
    void destroy() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    Failure failure_{};
    MemorySource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

const char* colour_type_name(int type) {
    switch (type) {
        case PNG_COLOR_TYPE_GRAY: return "a grey";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "a grey and alpha";
        case PNG_COLOR_TYPE_RGB: return "an RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "an RGB and alpha";
        default: return "an unknown kind of";
    }
}

// Rows pointing into one block of `height` rows of `row_bytes` each.
std::vector<png_bytep> rows_of(std::uint8_t* first, int height, std::size_t row_bytes) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = first + y * row_bytes;
    return rows;
}

}  // namespace

IndexedPng decode_indexed_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw BadPicture("not a PNG");
    check_png_chunk_lengths(bytes);
    PngReader reader(bytes);
    if (!reader.read_header(false)) reader.refuse("not a readable PNG");
    check_picture_size(reader.width(), reader.height(), limits);
    if (reader.colour_type() != PNG_COLOR_TYPE_PALETTE)
        throw BadPicture(std::string(colour_type_name(reader.colour_type())) +
                         " PNG, not a palette one (256 colours or fewer)");
    if (!reader.choose_index_output()) reader.refuse("not a readable PNG");

    IndexedPng out;
    out.width = static_cast<int>(reader.width());
    out.height = static_cast<int>(reader.height());
    if (reader.row_bytes() != static_cast<std::size_t>(out.width))
        throw BadPicture("a palette PNG of a kind this converter cannot read");
    out.indexes.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    std::vector<png_bytep> rows = rows_of(out.indexes.data(), out.height, reader.row_bytes());
    if (!reader.read_rows(rows.data())) reader.refuse("a damaged or truncated PNG");
    out.palette = reader.palette();
    if (out.palette.empty()) throw BadPicture("a palette PNG without its palette");
    return out;
}

RgbImage decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    const PngChunkLengths lengths = check_png_chunk_lengths(bytes);
    PngReader reader(bytes);
    if (!reader.read_header(lengths.longest_exif <= largest_chunk_kept)) reader.refuse("not a readable PNG");
    check_picture_size(reader.width(), reader.height(), limits);
    if (!reader.choose_rgb_output()) reader.refuse("not a readable PNG");

    RgbImage out(static_cast<int>(reader.width()), static_cast<int>(reader.height()), RgbImage::Unset{});
    if (reader.row_bytes() != out.stride()) throw BadPicture("a PNG of a kind this converter cannot turn into RGB");
    std::vector<png_bytep> rows = rows_of(out.rgb.data(), out.height, out.stride());
    if (!reader.read_rows(rows.data())) reader.refuse("a damaged or truncated PNG");
    // The pixels are whole: damage after them only loses a late eXIf
    // block, as other viewers, which stop at the pixels, would lose it.
    (void)reader.read_end();
    return upright(std::move(out), reader.orientation());
}

}  // namespace drowsmere::picture
