#pragma once
// Where the page looks for a program's file: a path relative to the page's
// own folder, never outside it.
#include <optional>
#include <string>
#include <string_view>

namespace web::page {

// The relative URL of the file `name` ("data/level.dat") under the page's
// folder, each segment percent-encoded on its own so that a folder in the
// name stays a folder on the server. None for a name that could reach
// outside that folder or means no file: empty, absolute, with an empty, "."
// or ".." segment, or with a backslash (which a browser reads as a slash).
std::optional<std::string> page_file_url(std::string_view name);

}  // namespace web::page
