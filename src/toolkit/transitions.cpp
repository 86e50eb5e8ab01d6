#include "toolkit/transitions.h"

#include <array>

#include "pc/guest_globals.h"
#include "toolkit/draw.h"
#include "toolkit/hardware.h"
#include "toolkit/random.h"

namespace drowsmere {

TransitionPacing transition_pacing = {0, 0};

namespace {

// Pacing is a program's choice; the next run starts unpaced.
const pc::LoadTimeValue transition_pacing_at_load{transition_pacing};

// Counts units of work and waits for a retrace after every `per_wait` of them.
class Pacer {
public:
    explicit Pacer(std::uint32_t per_wait) : per_wait_(per_wait) {}
    void step() {
        if (per_wait_ == 0) return;
        if (++done_ == per_wait_) {
            done_ = 0;
            wait_retrace();
        }
    }

private:
    std::uint32_t per_wait_;
    std::uint32_t done_ = 0;
};

std::uint8_t faded(std::uint8_t component) { return component > 5 ? static_cast<std::uint8_t>(component - 3) : 0; }

}  // namespace

void palette_fade_out() {
    for (int step = 0; step < 30; ++step) {
        for (int i = 1; i <= 254; ++i) {
            const auto index = static_cast<std::uint8_t>(i);
            DacColour colour;
            get_dac_entry(index, &colour);
            colour = {faded(colour.red), faded(colour.green), faded(colour.blue)};
            set_dac_entry(index, &colour);
        }
        wait_ticks(2);
    }
}

void random_dissolve() {
    Pacer pacer(transition_pacing.points_per_retrace);
    for (std::uint32_t n = 0; n < 300'001; ++n) {
        const auto y = static_cast<std::int16_t>(next_random() % 200);
        const auto x = static_cast<std::int16_t>(next_random() % 320);
        put_pixel(x, y, 0);
        pacer.step();
    }
}

void diagonal_dissolve() {
    Pacer pacer(transition_pacing.points_per_retrace);
    auto x = static_cast<std::int16_t>(next_random() % 320);
    auto y = static_cast<std::int16_t>(next_random() % 200);
    for (std::uint32_t n = 0; n < 100'000; ++n) {
        x = static_cast<std::int16_t>(x + 17);
        if (x > 319) x = static_cast<std::int16_t>(x - 319);
        y = static_cast<std::int16_t>(y + 13);
        if (y > 199) y = static_cast<std::int16_t>(y - 199);
        put_pixel(x, y, 0);
        pacer.step();
    }
}

namespace {

constexpr int melt_pairs = 160;
constexpr std::uint16_t melt_floor = 193;  // a pair whose top reaches this row has stopped

struct MeltPair {
    std::uint16_t y;  // the pair's current top row
    std::uint8_t colour;
    std::uint16_t delay;  // frames between two moves
    std::uint16_t counter;
};

void paint_column(int column, int from, int to, std::uint8_t colour) {
    for (int row = from; row <= to; ++row)
        put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), colour);
}

void move_down(int i, MeltPair& pair) {
    // The colour comes from screen column i, the left half of the screen,
    // four rows below the pair's top, before the pair moves.
    pair.colour = get_pixel(static_cast<std::int16_t>(i), static_cast<std::int16_t>(pair.y + 4));
    if (pair.y >= melt_floor) return;
    for (int column = 2 * i; column <= 2 * i + 1; ++column) {
        put_pixel(static_cast<std::int16_t>(column), static_cast<std::int16_t>(pair.y), 0);
        paint_column(column, pair.y + 1, pair.y + 3, pair.colour);
    }
    ++pair.y;
}

}  // namespace

void melt() {
    std::array<MeltPair, melt_pairs> pairs;
    for (int i = 0; i < melt_pairs; ++i) {
        MeltPair& pair = pairs[i];
        pair.colour = get_pixel(static_cast<std::int16_t>(i), 0);
        pair.delay = static_cast<std::uint16_t>(next_random() % 9 + 3);
        pair.y = 0;
        pair.counter = 0;
        paint_column(2 * i, 0, 2, pair.colour);
        paint_column(2 * i + 1, 0, 2, pair.colour);
    }
    Pacer pacer(transition_pacing.frames_per_retrace);
    for (int frame = 1; frame <= 1799; ++frame) {
        for (int i = 0; i < melt_pairs; ++i) {
            MeltPair& pair = pairs[i];
            // A delay lowered to the counter's value is passed and never met
            // again: the pair stays where it is.
            if (++pair.counter != pair.delay) continue;
            pair.counter = 0;
            move_down(i, pair);
        }
        if (frame % 500 == 0)
            for (MeltPair& pair : pairs) --pair.delay;
        pacer.step();
    }
}

}  // namespace drowsmere
