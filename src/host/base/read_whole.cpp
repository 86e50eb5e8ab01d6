/*
 * Collects a file's bytes in blocks with pread, which leaves the descriptor's own offset unmoved.
 */
#include "host/base/read_whole.h"

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace host {

std::string read_whole(int fd) {
    std::string text;
    std::array<char, 65'536> buffer{};
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file; an error also stops here, keeping what was read.
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

}  // namespace host
