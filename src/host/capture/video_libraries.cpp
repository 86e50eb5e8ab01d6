#include "host/capture/video_libraries.h"

#include <dlfcn.h>

#include <string>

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
