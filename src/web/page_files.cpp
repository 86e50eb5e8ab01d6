#include "web/page_files.h"

#include <emscripten.h>

#include <string>

#include "web/page_file_url.h"

// The program's stack waits for the fetch (asyncify); the bytes wait in the
// module until the program has room for them. The URL comes encoded, so
// each of its bytes is one character.
EM_ASYNC_JS(int, page_fetch_file, (const char* url, int url_size), {
    const relative = String.fromCharCode.apply(null, HEAPU8.subarray(url, url + url_size));
    Module.fetchedFile = null;
    try {
        const response = await fetch(relative);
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
    const std::optional<std::string> url = page_file_url(name);
    // A name that could lead out of the page's folder is not asked for at all.
    if (!url) return std::nullopt;
    const int size = page_fetch_file(url->data(), static_cast<int>(url->size()));
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) page_take_fetched_file(bytes.data());
    return bytes;
}

}  // namespace web::page
