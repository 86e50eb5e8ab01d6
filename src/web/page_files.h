#pragma once
// The files a program of one's own reads, fetched from the page's folder
// (the server's, not the person's) before its PC boots.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace web::page {

// The file `name` beside the page, or none when the server has no such file.
std::optional<std::vector<std::uint8_t>> fetch_file(std::string_view name);

}  // namespace web::page
