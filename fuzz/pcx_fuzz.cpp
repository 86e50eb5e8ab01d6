// Feeds arbitrary bytes to the PCX reader as the file it loads, on a virtual
// PC of its own, and holds what it stored to a plain model of the format.
// The file is served from memory, so thousands of inputs a second go through
// the reader unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_machine.h"
#include "pcx_fuzz_checks.h"
#include "toolkit/picture.h"

using namespace drowsmere;

namespace {

constexpr const char* file_name = "picture.pcx";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Machine& vm = fuzz::machine();
    vm.files().mount_in_memory(file_name, std::vector<std::uint8_t>(data, data + size));

    Picture picture{};
    picture_alloc(&picture);
    if (!picture.pixels) std::abort();
    fuzz::guard_window(picture.pixels);
    load_pcx(file_name, &picture, (size & 1) != 0);
    fuzz::check_loaded(data, size, picture);
    if (vm.files().open_count() != 0) std::abort();
    picture_free(&picture);
    if (vm.memory().block_count() != 0) std::abort();
    return 0;
}
