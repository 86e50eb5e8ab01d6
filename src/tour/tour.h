#pragma once
// The toolkit tour: a second program on the virtual PC that walks through the
// toolkit's facilities one by one, so a person can watch each at work.

namespace tour {
// Reads "sprites.pcx" from the current folder, plays the scenes, ends in text
// mode with status 0. Never returns.
[[noreturn]] void main();
}  // namespace tour
