#pragma once
// A DOS program's globals hold what its data gives them each time it is
// loaded. Here its code stays loaded in the process while the PC runs it
// again and again (a test run starts hundreds of programs), so the file that
// defines a global also registers how to put it back, right beside it, and
// reload_guest_globals() puts back every global the process holds. Written
// beside the definition, the registration is linked exactly when the global
// is, and a new global is not forgotten by a list kept somewhere else.
#include <cstdint>
#include <functional>

namespace pc {

// Puts every registered global back as the program was loaded, in the order
// the registrations were made.
void reload_guest_globals();

// Runs `reset` at every reload for as long as it exists; defined as a
// global, from static initialisation to the end of the process.
class OnGuestReload {
public:
    explicit OnGuestReload(std::function<void()> reset);
    ~OnGuestReload();
    OnGuestReload(const OnGuestReload&) = delete;
    OnGuestReload& operator=(const OnGuestReload&) = delete;

private:
    std::uint64_t id_;
};

// Keeps the value `global` has when this is made and puts it back at each
// reload. Defined just after the global in the same file, it is made after
// the global is initialised and so keeps the value the program's data gives.
template <typename T>
class LoadTimeValue {
public:
    explicit LoadTimeValue(T& global) : global_(global), at_load_(global), reload_([this] { global_ = at_load_; }) {}

private:
    T& global_;
    const T at_load_;
    const OnGuestReload reload_;
};

}  // namespace pc
