#pragma once
// The show's entry, start-up and shutdown, and the frame of its stage list.

namespace show {

// The program's entry point: start-up, the stages, shutdown. Never returns.
[[noreturn]] void main();

void start_show();
void run_show();
[[noreturn]] void end_show();

}  // namespace show
