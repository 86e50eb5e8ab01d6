#include "web/page_file_url.h"

namespace web::page {

namespace {

// The bytes a URL path segment carries as they are: the same set as
// JavaScript's encodeURIComponent leaves alone.
bool kept_as_it_is(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) return true;
    return std::string_view("-_.!~*'()").find(static_cast<char>(byte)) != std::string_view::npos;
}

bool reaches_out(std::string_view segment) { return segment.empty() || segment == "." || segment == ".."; }

}  // namespace

std::optional<std::string> page_file_url(std::string_view name) {
    if (name.find('\\') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string url;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find('/', start);
        const std::string_view segment = name.substr(start, end == std::string_view::npos ? end : end - start);
        // Covers the absolute name too: its first segment is empty.
        if (reaches_out(segment)) return std::nullopt;
        for (const char c : segment) {
            const auto byte = static_cast<unsigned char>(c);
            if (kept_as_it_is(byte)) {
                url += c;
            } else {
                url += '%';
                url += hex[byte >> 4];
                url += hex[byte & 0xF];
            }
        }
        if (end == std::string_view::npos) return url;
        url += '/';
        start = end + 1;
    }
}

}  // namespace web::page
