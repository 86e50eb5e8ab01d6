#pragma once
// The VGA colour table as its four ports present it: a write index (3C8h) and
// a read index (3C7h) that each advance after three components through the
// data port (3C9h), and a pixel mask (3C6h) that the scan-out applies.
#include <array>
#include <cstdint>

namespace pc {

struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, 256>;

class Dac {
public:
    void write_mask(std::uint8_t mask) { mask_ = mask; }
    std::uint8_t mask() const { return mask_; }

    void set_write_index(std::uint8_t index);
    void set_read_index(std::uint8_t index);
    std::uint8_t write_index() const { return write_index_; }
    void write_data(std::uint8_t value);
    std::uint8_t read_data();

    // What the monitor sees for each pixel value: the entry the mask selects.
    Palette through_mask() const;

    const Palette& entries() const { return entries_; }
    void load(const Palette& palette);

private:
    static std::uint8_t& component(Rgb6& colour, int which);

    Palette entries_{};
    std::uint8_t mask_ = 0xFF;
    std::uint8_t write_index_ = 0;
    std::uint8_t read_index_ = 0;
    int write_component_ = 0;
    int read_component_ = 0;
};

}  // namespace pc
