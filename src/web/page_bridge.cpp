/*
 * Carries calls between the C++ program and the page's JavaScript object. The EM_JS functions read
 * and write the module's memory through raw addresses, and the web::page functions wrap them in
 * C++ types. Events and the picture file come in; frames, the paused position, the ending and the
 * verdict on a picture go out.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// Each function below is the program's side of a method of the page object
// (Module.page) that page.js hands to the module.

EM_JS(int, page_next_event, (char* code, int code_size, double* at, int* modifiers, double* amount, double* serial), {
    const event = Module.page.nextEvent();
    if (!event) return 0;
    const text = event.code || "";
    const length = Math.min(text.length, code_size - 1);
    for (let i = 0; i < length; ++i) HEAPU8[code + i] = text.charCodeAt(i) & 0x7F;
    HEAPU8[code + length] = 0;
    HEAPF64[at >> 3] = event.at;
    HEAP32[modifiers >> 2] = event.modifiers || 0;
    HEAPF64[amount >> 3] = event.amount || 0;
    HEAPF64[serial >> 3] = event.serial || 0;
    return event.kind;
});

// A timer on the page's side, cut short when the page queues an event, so
// that a key, a step or a seek while paused is taken at once.
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.page.sleep(ms); });

// The subarray is a view of the program's memory, not a copy, so its pixels are only sure to be
// these during the call.
EM_JS(void, page_present, (double retrace, double due, int width, int height, const std::uint8_t* rgba), {
    Module.page.present(retrace, due, width, height, HEAPU8.subarray(rgba, rgba + width * height * 4));
});

EM_JS(void, page_held, (double retrace, double furthest, double serial), {
    Module.page.held(retrace, furthest, serial);
});

// A negative status reaches the page as null, which is how ended() passes on a missing one. Each
// output byte becomes the character with that code, with no UTF-8 decoding.
EM_JS(void, page_ended, (int status, const char* unseen, int unseen_size), {
    const bytes = HEAPU8.subarray(unseen, unseen + unseen_size);
    Module.page.ended(status < 0 ? null : status, String.fromCharCode.apply(null, bytes));
});

// -1 means there is no picture, which keeps it apart from an empty one of length 0.
EM_JS(int, page_picture_size, (), {
    const picture = Module.page.picture;
    return picture ? picture.length : -1;
});

// The destination must have room for the length page_picture_size gave, and a picture must be
// there.
EM_JS(void, page_copy_picture, (std::uint8_t* destination), {
    HEAPU8.set(Module.page.picture, destination);
});

EM_JS(void, page_picture_accepted, (), { Module.page.accepted(); });

EM_JS(void, page_picture_refused, (const char* reason, int reason_size), {
    Module.page.refused(String.fromCharCode.apply(null, HEAPU8.subarray(reason, reason + reason_size)));
});

namespace web::page {

double now_ms() { return emscripten_get_now(); }

// Part of a millisecond is rounded up and a negative time becomes 0: 0.2 sleeps 1 ms, -3 sleeps 0.
void sleep_ms(double ms) { page_sleep(std::ceil(std::max(ms, 0.0))); }

// Kind 0 means no event, and then code is left unwritten, so kind is tested before code is read. A
// code longer than 31 characters is cut to fit with its closing zero.
std::optional<Event> next_event() {
    char code[32];
    double at = 0;
    int modifiers = 0;
    double amount = 0, serial = 0;
    const int kind = page_next_event(code, sizeof code, &at, &modifiers, &amount, &serial);
    if (kind == 0) return std::nullopt;
    // The page's numbers are whole and well inside these types.
    return Event{static_cast<EventKind>(kind), at, code, static_cast<std::uint32_t>(modifiers),
                 static_cast<std::int64_t>(amount), static_cast<std::uint32_t>(serial)};
}

// Retrace numbers cross as doubles, which hold whole numbers exactly up to 2^53.
void held(std::uint64_t retrace, std::uint64_t furthest, std::uint32_t serial) {
    page_held(static_cast<double>(retrace), static_cast<double>(furthest), serial);
}

void present(std::uint64_t retrace, double due_ms, int width, int height, std::span<const std::uint8_t> rgba) {
    // A span too short for the picture is dropped, because the page's view would run past its end;
    // 320 x 200 needs 256,000 bytes.
    if (rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return;
    page_present(static_cast<double>(retrace), due_ms, width, height, rgba.data());
}

void ended(std::optional<int> status, std::string_view unseen_output) {
    page_ended(status.value_or(-1), unseen_output.data(), static_cast<int>(unseen_output.size()));
}

// The size call and the copy do not yield to the browser between them, so the picture cannot
// change after the vector is sized.
std::optional<std::vector<std::uint8_t>> picture_file() {
    const int size = page_picture_size();
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) page_copy_picture(bytes.data());
    return bytes;
}

}  // namespace web::page

namespace web::page {

void picture_accepted() { page_picture_accepted(); }

// The length goes along because a string_view need not end in a zero.
void picture_refused(std::string_view reason) { page_picture_refused(reason.data(), static_cast<int>(reason.size())); }

}  // namespace web::page
