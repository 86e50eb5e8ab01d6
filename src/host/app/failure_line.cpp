#include "host/app/failure_line.h"

#include <filesystem>
#include <new>
#include <string_view>

namespace host {

std::string describe_failure(const std::exception& error) {
    if (const auto* path_error = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        if (!path_error->path1().empty())
            return "cannot use " + path_error->path1().string() + ": " + path_error->code().message();
        // No path to name: the library's own words say what it was doing
        // ("cannot get current path: ...").
        std::string what = path_error->what();
        constexpr std::string_view prefix = "filesystem error: ";
        if (what.rfind(prefix, 0) == 0) what.erase(0, prefix.size());
        return what;
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
    return error.what();
}

}  // namespace host
