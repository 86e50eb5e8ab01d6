#include "host/capture/video_libraries.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/macros.h>
}

#include "host/base/front_end_error.h"

namespace host {
namespace {

// The names the linker would have looked for: the sonames of the versions
// whose headers the program was built with.
constexpr const char* avcodec_soname = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* avformat_soname = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

std::string loader_error() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

void* open_library(const char* soname) {
    // Kept for the life of the process, as a linked library would be.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw FrontEndError("cannot record a video: " + loader_error());
    return handle;
}

template <typename Call>
void find(void* library, const char* soname, const char* name, Call& call) {
    dlerror();
    void* address = dlsym(library, name);
    if (!address) throw FrontEndError(std::string("cannot record a video: ") + soname + " has no " + name);
    call = reinterpret_cast<Call>(address);
}

}  // namespace

// Linking the libraries and the 150 they bring reads some 20 MB of their
// code and constant data, nearly all of it never run or read again: those
// pages would stay in the process's resident memory, a third of what a
// recording holds. They are clean copies of the files, as are the pages the
// program itself touched while starting, so letting them go loses nothing.
// Only segments without write permission, which the loader never relocates,
// and only their whole pages: a page shared with a writable segment holds
// relocated data.
void release_clean_library_pages() {
    auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* opaque) {
            const std::uintptr_t page_size = *static_cast<const std::uintptr_t*>(opaque);
            // The kernel's own page of calls is no file's copy.
            if (std::string_view(info->dlpi_name).find("linux-vdso") != std::string_view::npos) return 0;
            for (const ElfW(Phdr)& segment : std::span(info->dlpi_phdr, info->dlpi_phnum)) {
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                const std::uintptr_t first = (start + page_size - 1) / page_size * page_size;
                const std::uintptr_t end = (start + segment.p_memsz) / page_size * page_size;
                if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
            }
            return 0;
        },
        &page);
}

namespace {

VideoLibraries load() {
    VideoLibraries calls;
    void* avcodec = open_library(avcodec_soname);
    void* avformat = open_library(avformat_soname);
#define DROWSMERE_FIND_AVCODEC(name) find(avcodec, avcodec_soname, #name, calls.name);
#define DROWSMERE_FIND_AVFORMAT(name) find(avformat, avformat_soname, #name, calls.name);
    DROWSMERE_AVCODEC_CALLS(DROWSMERE_FIND_AVCODEC)
    DROWSMERE_AVFORMAT_CALLS(DROWSMERE_FIND_AVFORMAT)
#undef DROWSMERE_FIND_AVCODEC
#undef DROWSMERE_FIND_AVFORMAT
    release_clean_library_pages();
    return calls;
}

}  // namespace

const VideoLibraries& video_libraries() {
    // A failed load throws out of the initialisation, which is then tried
    // again by the next caller.
    static const VideoLibraries calls = load();
    return calls;
}

}  // namespace host
