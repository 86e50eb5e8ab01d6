#include "web/page_files.h"

#include <emscripten.h>

// The program's stack waits for the fetch (asyncify); the bytes wait in the
// module until the program has room for them.
EM_ASYNC_JS(int, page_fetch_file, (const char* name, int name_size), {
    const text = String.fromCharCode.apply(null, HEAPU8.subarray(name, name + name_size));
    Module.fetchedFile = null;
    try {
        const response = await fetch(encodeURIComponent(text));
        if (!response.ok) return -1;
        Module.fetchedFile = new Uint8Array(await response.arrayBuffer());
        return Module.fetchedFile.length;
    } catch (error) {
        return -1;
    }
});

EM_JS(void, page_take_fetched_file, (std::uint8_t* destination), {
    HEAPU8.set(Module.fetchedFile, destination);
    Module.fetchedFile = null;
});

namespace web::page {

std::optional<std::vector<std::uint8_t>> fetch_file(std::string_view name) {
    const int size = page_fetch_file(name.data(), static_cast<int>(name.size()));
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) page_take_fetched_file(bytes.data());
    return bytes;
}

}  // namespace web::page
