#pragma once
// One show on the page: the program runs on a machine booted for it until
// it ends or is stopped, and each time the person goes back (WebDisplay
// throws GoingBack) it runs again from its start on a fresh machine, with
// the program's globals put back as loaded.
#include <functional>

#include "pc/machine.h"
#include "run/program_info.h"
#include "web/web_display.h"

namespace web {

// `prepare` gives each fresh machine what the run needs (its files).
void run_on_page(const drowsmere::ProgramInfo& program, const pc::MachineConfig& config,
                 const std::function<void(pc::Machine&)>& prepare, WebDisplay& display);

}  // namespace web
