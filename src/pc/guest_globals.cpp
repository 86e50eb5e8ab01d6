#include "pc/guest_globals.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pc {
namespace {

struct Registration {
    std::uint64_t id;
    std::function<void()> reset;
};

struct Registry {
    std::vector<Registration> registrations;
    std::uint64_t next_id = 0;
};

// Made on first use, so that registrations from any file's static
// initialisation find it there, whatever order the files start in; and so,
// made inside the first registration, it outlives them all.
Registry& registry() {
    static Registry made;
    return made;
}

}  // namespace

OnGuestReload::OnGuestReload(std::function<void()> reset) : id_(registry().next_id++) {
    registry().registrations.push_back({id_, std::move(reset)});
}

OnGuestReload::~OnGuestReload() {
    std::erase_if(registry().registrations, [this](const Registration& r) { return r.id == id_; });
}

void reload_guest_globals() {
    for (const Registration& registration : registry().registrations) registration.reset();
}

}  // namespace pc
