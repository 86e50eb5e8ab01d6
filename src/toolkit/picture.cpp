#include "toolkit/picture.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "pc/platform.h"

namespace drowsmere {

namespace {

constexpr int run_header = 192;
constexpr std::int64_t palette_bytes = 768;

// The file as a stream of bytes, asked of DOS a buffer at a time. Each byte
// is the one dos_read_byte would give at that place; past the end of the file
// that is the C library's -1, which the decoder sees as the byte 255: a run
// header of 63.
class FileBytes {
public:
    explicit FileBytes(int handle) : handle_(handle) {}

    std::uint8_t next() {
        if (next_ == held_ && !refill()) return 0xFF;
        return buffer_[next_++];
    }
    // The bytes held that have not been taken yet, and a way to take them.
    const std::uint8_t* unread() const { return buffer_.data() + next_; }
    std::size_t unread_count() const { return held_ - next_; }
    void take(std::size_t count) { next_ += count; }

private:
    bool refill() {
        if (ended_) return false;
        held_ = pc::dos_read(handle_, buffer_);
        next_ = 0;
        ended_ = held_ < buffer_.size();
        return held_ > 0;
    }

    int handle_;
    std::array<std::uint8_t, 4096> buffer_{};
    std::size_t held_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// A palette component is the 8-bit value shifted right by 2; the end-of-file
// indication shifted the same way stays -1, which is stored as 255.
std::uint8_t palette_component(int value) { return static_cast<std::uint8_t>(value < 0 ? 0xFF : value >> 2); }

// Every item stores its value in this many bytes whatever its length, so that
// a literal or a short run is one store, with no loop over its length: the
// extra bytes lie where the items after it will store theirs.
constexpr std::uint32_t stored_at_once = 16;
constexpr std::uint32_t longest_run = 255 - run_header;
static_assert(longest_run >= stored_at_once);

void decode_pixels(FileBytes& file, std::uint8_t* pixels) {
    std::uint32_t count = 0;
    // Decoding runs until more than 64,000 bytes have been stored, so the item
    // after a well-formed image lands in the spare byte. The rest of a run
    // that reaches past that byte is dropped: nothing is stored beyond the block.
    auto store = [&](std::uint8_t value) {
        if (count < picture_block_bytes) pixels[static_cast<std::uint16_t>(count)] = value;
        ++count;
    };
    while (count <= picture_pixel_count) {
        // Away from the block's end and with both bytes of an item at hand,
        // no store is checked against the block nor read against the buffer.
        const std::uint8_t* in = file.unread();
        const std::size_t available = file.unread_count();
        std::size_t used = 0;
        while (used + 2 <= available && count + longest_run <= picture_block_bytes) {
            const std::uint8_t b = in[used];
            const std::uint8_t after = in[used + 1];
            const bool run = b >= run_header;
            const std::uint8_t value = run ? after : b;
            const std::uint32_t length = run ? b - run_header : 1u;
            std::memset(pixels + count, value, stored_at_once);
            if (length > stored_at_once) std::memset(pixels + count + stored_at_once, value, length - stored_at_once);
            count += length;
            used += run ? 2 : 1;
        }
        file.take(used);
        if (count > picture_pixel_count) break;
        // One item the careful way: at the block's end, or across a refill.
        const std::uint8_t b = file.next();
        if (b >= run_header) {
            const std::uint8_t value = file.next();
            for (int i = 0; i < b - run_header; ++i) store(value);
        } else {
            store(b);
        }
    }
}

}  // namespace

void picture_alloc(Picture* picture) {
    picture->pixels = pc::dos_allocate(picture_block_bytes);
    if (!picture->pixels) pc::dos_print("\ncouldn't allocate screen buffer");
}

void load_pcx(const char* name, Picture* picture, bool apply_palette) {
    const int handle = pc::dos_open(name);
    if (handle < 0) return;
    {
        FileBytes file(handle);
        for (std::uint8_t& byte : picture->header) byte = file.next();
        decode_pixels(file, picture->pixels);
    }
    pc::dos_seek_from_end(handle, -palette_bytes);
    std::array<std::uint8_t, palette_bytes> components{};
    const std::size_t got = pc::dos_read(handle, components);
    auto component = [&](std::size_t i) { return palette_component(i < got ? components[i] : -1); };
    for (std::size_t i = 0; i < 256; ++i) {
        picture->palette[i].red = component(3 * i);
        picture->palette[i].green = component(3 * i + 1);
        picture->palette[i].blue = component(3 * i + 2);
    }
    pc::dos_close(handle);
    if (apply_palette)
        for (int i = 0; i < 256; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &picture->palette[i]);
}

void picture_free(Picture* picture) { pc::dos_release(picture->pixels); }

void picture_show(const Picture* picture) { std::memcpy(screen, picture->pixels, picture_pixel_count); }

}  // namespace drowsmere
