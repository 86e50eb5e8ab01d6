/*
 * Scans a null-terminated block of entries from the front; the value returned points into that
 * block, not to a copy.
 */
#include "host/terminal/terminal_environment.h"

namespace host {

const char* environment_value(const char* const* environment, std::string_view name) {
    for (; environment && *environment; ++environment) {
        const std::string_view entry = *environment;
        // The '=' test keeps TERM from matching TERM_PROGRAM=x.
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return *environment + name.size() + 1;
    }
    return nullptr;
}

bool starts_with(const char* text, std::string_view prefix) { return text && std::string_view(text).rfind(prefix, 0) == 0; }

}  // namespace host
