/*
 * Reads a regular file whole into memory, refusing by BadPicture whatever it cannot take. Type and
 * size are asked of the open descriptor, not the path, so they describe the very file that is then
 * read.
 */
#include "picture/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "picture/bad_picture.h"

namespace drowsmere::picture {
namespace {

// Closes the descriptor on every way out, including the throws.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void refuse(int error_number) { throw BadPicture(std::string("cannot read it: ") + std::strerror(error_number)); }

}  // namespace

std::vector<std::uint8_t> read_input_file(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here before the file type
    // could be checked.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) refuse(errno);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) refuse(errno);
    if (S_ISDIR(status.st_mode)) throw BadPicture("a folder, not a picture file");
    if (!S_ISREG(status.st_mode)) throw BadPicture("not a regular file");
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > largest_input_bytes)
        throw BadPicture("the file is larger than " + std::to_string(largest_input_bytes >> 20) + " MiB");
    // The size seen here caps the reading: bytes appended later are left out.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            refuse(errno);
        }
        if (got == 0) break;  // shrank while read: the decoder sees what is there
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace drowsmere::picture
