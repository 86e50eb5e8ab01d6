/*
 * Takes a program from its command line to an exit status. program_main settles the options and
 * the runs that need no machine; run_program then makes the displays, the machine and the signal
 * handlers, and calls the program's entry. A signal only leaves a stop request, which later
 * surfaces as ProgramStopped. Displays are finished after a normal end and abandoned after a stop
 * or a front end's failure.
 */
#include "host/run_program.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include "host/front_ends.h"
#include "host/front_end_error.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"

namespace host {
namespace {

extern "C" void on_stop_signal(int signal) { pc::request_stop(status_interrupted_base + signal); }

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    // No other signal is blocked meanwhile, and the one-shot reset is per signal: after a SIGINT,
    // a first SIGTERM is still caught.
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a sleeping wait or a blocked write wakes at once. One-shot:
    // should the program be stuck where no platform call comes (a write that
    // never returns), a second signal ends the process the default way.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void report(const Program& program, const std::string& message) {
    // Text already printed comes out before the message where both go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program.name, message.c_str());
}

}  // namespace

int run_program(const Program& program, const Options& options) {
    // Declared before the machine and so destroyed after it, since the machine is attached to
    // these displays by reference.
    FrontEnds ends;
    try {
        ends = make_front_ends(options, program.name, program.title ? program.title : "");
    } catch (const FrontEndError& error) {
        report(program, error.what());
        return status_front_end;
    }
    auto& displays = ends.displays;

    pc::MachineConfig config;
    config.real_time = ends.real_time();
    config.conventional_memory = options.memory_kib * 1024;
    config.tick_start = options.tick_start;
    config.current_directory = options.dos_dir;

    pc::Machine machine(config);
    for (auto& display : displays) machine.attach(*display);
    machine.set_live_display(ends.live);
    for (double seconds : options.key_at_seconds)
        machine.keyboard().schedule(pc::timeline::from_seconds(seconds), pc::Keystroke{pc::scan_space, ' '});

    const pc::StopRequestScope stop_request_scope;
    install_stop_signals();
    pc::Boot boot(machine);

    auto abandon_all = [&] {
        for (auto& display : displays) display->abandon();
    };
    int status = 0;
    try {
        try {
            // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
            status = program.entry() & 0xFF;  // as the DOS exit call takes it
        } catch (const pc::ProgramExit& exit) {
            status = exit.status;
        }
        // Inside the outer try, so a stop or a front end's error while finishing also abandons the
        // displays.
        for (auto& display : displays) display->finish(status);
    } catch (const pc::ProgramStopped& stopped) {
        // Abandoning comes first: a terminal display gives the screen back there, before the
        // buffered text is flushed.
        abandon_all();
        std::fflush(stdout);
        return stopped.status;
    } catch (const FrontEndError& error) {
        abandon_all();
        // A signal that broke a front end's write is the reason the run
        // ended, not a fault of the front end.
        try {
            // Throws if a stop is pending; otherwise the error is reported below.
            machine.check_stop();
        } catch (const pc::ProgramStopped& stopped) {
            std::fflush(stdout);
            return stopped.status;
        }
        report(program, error.what());
        return status_front_end;
    }
    std::fflush(stdout);
    return status;
}

int program_main(const Program& program, int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = parse_options(arguments);
    if (!parsed.error.empty()) {
        report(program, parsed.error);
        return status_usage;
    }
    // Help and version come before the folder check, so a --dir that is no folder does not stop
    // them.
    if (parsed.options.show_help) {
        std::fputs(usage_text(program.name).c_str(), stdout);
        return 0;
    }
    if (parsed.options.show_version) {
        std::printf("%s %s\n", program.name, program.version);
        return 0;
    }
    // With an error code passed in, a path that cannot be examined yields false instead of
    // throwing.
    if (std::error_code error; !std::filesystem::is_directory(parsed.options.dos_dir, error)) {
        report(program, "--dir: " + parsed.options.dos_dir.string() + " is not a folder");
        return status_usage;
    }
    if (const std::string missing = missing_front_end_message(parsed.options); !missing.empty()) {
        report(program, missing);
        return status_usage;
    }
    return run_program(program, parsed.options);
}

}  // namespace host
