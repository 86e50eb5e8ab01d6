#pragma once
// The files a program of one's own reads, fetched from the page's folder
// (the server's, not the person's) before its PC boots.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace web::page {

// The file `name` (a path such as "data/level.dat") under the page's folder,
// or none when the server has no such file or the name could lead outside
// the folder (page_file_url).
std::optional<std::vector<std::uint8_t>> fetch_file(std::string_view name);

}  // namespace web::page
