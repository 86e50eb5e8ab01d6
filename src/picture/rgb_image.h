#pragma once
// A decoded or resized picture: 8-bit sRGB, three bytes a pixel, row-major.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace drowsmere::picture {

// Storage whose new bytes are left as they come from the system, for a
// picture whose every byte is about to be written: a decoder then touches
// only the rows it reaches, so a file that claims a large picture and ends
// early costs what it holds, and a whole one is not written twice.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct RgbImage {
    // Chosen at construction: unset pixels only for a writer of them all.
    struct Unset {};

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> rgb;

    RgbImage() = default;
    // All black.
    RgbImage(int w, int h) : width(w), height(h), rgb(byte_count(w, h), 0) {}
    RgbImage(int w, int h, Unset) : width(w), height(h), rgb(byte_count(w, h)) {}

    std::size_t pixel_count() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
    const std::uint8_t* at(int x, int y) const { return rgb.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3; }
    std::uint8_t* at(int x, int y) { return rgb.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 3; }

private:
    static std::size_t byte_count(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3; }
};

}  // namespace drowsmere::picture
