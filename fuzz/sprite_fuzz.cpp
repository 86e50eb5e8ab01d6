// Cuts sprite frames out of a sheet loaded from arbitrary bytes and runs an
// arbitrary script of sprite operations on `screen` and `double_buffer`:
// sprite sizes other than 16, positions anywhere in the signed 16-bit range,
// cells anywhere on (or off) the sheet, any slot and current frame, frames
// never grabbed, odd scales, and memory that runs out part-way. Every access
// must stay inside what was allocated and nothing may crash.
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fuzz_machine.h"
#include "pc/platform.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/picture.h"
#include "toolkit/sprite.h"

using namespace drowsmere;

namespace {

constexpr const char* sheet_name = "sheet.pcx";

enum class Op : std::uint8_t {
    init,
    move,
    choose_frame,
    grab,
    draw,
    save_bg,
    restore_bg,
    dbuf_draw,
    dbuf_save_bg,
    dbuf_restore_bg,
    draw_scaled,
    collide,
    last = collide
};

struct Sprites {
    Sprite sprite[2]{};
    bool live[2] = {false, false};

    void init(int which, std::int16_t x, std::int16_t y, FuzzedDataProvider& in) {
        if (live[which]) sprite_free(&sprite[which]);
        sprite_init(&sprite[which], x, y, in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
                    in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>());
        live[which] = true;
    }
    ~Sprites() {
        for (int i = 0; i < 2; ++i)
            if (live[i]) sprite_free(&sprite[i]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Machine& vm = fuzz::machine();
    // A fresh DOS memory each time, so that blocks a script leaves behind
    // cannot starve the next one.
    vm.memory() = pc::DosMemory(pc::default_conventional_memory);
    FuzzedDataProvider in(data, size);

    if (!dbuf_alloc(200)) std::abort();
    Picture sheet{};
    picture_alloc(&sheet);
    if (!sheet.pixels) std::abort();
    const std::size_t script_bytes = in.ConsumeIntegralInRange<std::size_t>(0, 512);
    std::vector<std::uint8_t> script = in.ConsumeBytes<std::uint8_t>(script_bytes);
    vm.files().mount_in_memory(sheet_name, in.ConsumeRemainingBytes<std::uint8_t>());
    load_pcx(sheet_name, &sheet, false);

    FuzzedDataProvider ops(script.data(), script.size());
    // The sizes are the toolkit's to set; a script picks them before its first sprite.
    sprite_width = ops.ConsumeIntegralInRange<std::uint16_t>(0, 40);
    sprite_height = ops.ConsumeIntegralInRange<std::uint16_t>(0, 40);
    // Leave only a little memory, so that some of the sprites' blocks cannot be had.
    const std::uint32_t spare = ops.ConsumeIntegralInRange<std::uint32_t>(0, 16 * 1024);
    const std::uint32_t free_bytes = vm.memory().budget() - vm.memory().in_use();
    std::uint8_t* filler = free_bytes > spare ? pc::dos_allocate(free_bytes - spare) : nullptr;
    {
        Sprites sprites;
        bool drew_wide = false;
        while (ops.remaining_bytes() > 0) {
            const int which = ops.ConsumeBool() ? 1 : 0;
            const auto op = static_cast<Op>(ops.ConsumeIntegralInRange<int>(0, static_cast<int>(Op::last)));
            if (op == Op::init) {
                sprites.init(which, ops.ConsumeIntegral<std::int16_t>(), ops.ConsumeIntegral<std::int16_t>(), ops);
                continue;
            }
            if (!sprites.live[which]) continue;  // a sprite that was never made has no record to pass
            Sprite* s = &sprites.sprite[which];
            switch (op) {
                case Op::move:
                    s->x = ops.ConsumeIntegral<std::int16_t>();
                    s->y = ops.ConsumeIntegral<std::int16_t>();
                    break;
                case Op::choose_frame: s->current = ops.ConsumeIntegral<std::uint16_t>(); break;
                case Op::grab: {
                    const auto slot = ops.ConsumeIntegral<std::uint16_t>();
                    const auto column = ops.ConsumeIntegral<std::uint16_t>();
                    const auto row = ops.ConsumeIntegral<std::uint16_t>();
                    sprite_grab_frame(&sheet, s, slot, column, row);
                    break;
                }
                case Op::draw: sprite_draw(s); break;
                case Op::save_bg: sprite_save_bg(s); break;
                case Op::restore_bg: sprite_restore_bg(s); break;
                case Op::dbuf_draw: dbuf_sprite_draw(s); break;
                case Op::dbuf_save_bg: dbuf_sprite_save_bg(s); break;
                case Op::dbuf_restore_bg: dbuf_sprite_restore_bg(s); break;
                case Op::draw_scaled: {
                    // Up to four times the frame with fractions, negative sizes,
                    // no number at all, and once per script a square wider than
                    // the screen, whose rows wrap. Larger ones (infinity is drawn
                    // as the largest square) only take longer.
                    constexpr float odd[] = {NAN, -INFINITY, -0.0f, 0.999f, 1.0f, 330.5f};
                    const int pick = ops.ConsumeIntegralInRange<int>(0, 8);
                    float square = pick < 6 ? odd[pick] : static_cast<float>(ops.ConsumeIntegralInRange<int>(-64, 256)) / 4.0f;
                    if (square > 100.0f && std::exchange(drew_wide, true)) square = 16.0f;
                    dbuf_sprite_draw_scaled(s, square);
                    break;
                }
                case Op::collide:
                    if (sprites.live[1 - which]) (void)sprite_collide(s, &sprites.sprite[1 - which]);
                    break;
                case Op::init: break;
            }
        }
    }
    sprite_width = sprite_height = 16;
    pc::dos_release(filler);
    picture_free(&sheet);
    dbuf_free();
    double_buffer.block = nullptr;
    return 0;
}
