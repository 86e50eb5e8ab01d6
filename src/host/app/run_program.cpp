#include "host/app/run_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "host/app/clip_gate.h"
#include "host/app/failure_line.h"
#include "host/app/front_ends.h"
#include "host/app/installed_data.h"
#include "host/app/key_log_file.h"
#include "host/app/output_checks.h"
#include "host/app/program_help.h"
#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "host/base/standard_streams.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "run/rewindable_run.h"

namespace host {
namespace {

// The last stop signal, for the time before the machine runs, when no
// platform call is there to see the request.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) {
    stop_signal = signal;
    pc::request_stop(status_interrupted_base + signal);
}

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a sleeping wait or a blocked write wakes at once.
    // A broken pipe asks for the stop at every write that meets it, so that
    // our own last line to that pipe cannot end the process half-way.
    action.sa_flags = 0;
    sigaction(SIGPIPE, &action, nullptr);
    // The others are one-shot: should the program be stuck where no platform
    // call comes (a write that never returns), a second signal ends the
    // process the default way.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) sigaction(signal, &action, nullptr);
}

void report(const Program& program, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program.name, message.c_str());
}

std::string describe(const std::exception& error) { return describe_failure(error); }

// What a run that was stopped leaves unwritten, for the one line it ends with
// (the window's pacing log too, where the window's own end stopped it).
// A recording written through (to standard output, a device) has gone out
// as far as it got.
std::string unwritten_outputs(const Options& options, bool with_pacing_log = false) {
    std::string names;
    int count = 0;
    auto add = [&](const std::string& name) {
        names += (count++ == 0 ? "" : " and ") + name;
    };
    std::string cut_short;
    if (options.record_file) {
        if (output_target(*options.record_file) == OutputTarget::file) add(options.record_file->string());
        else cut_short = "the recording to " + output_name(*options.record_file) + " was cut short";
    }
    if (options.frames_dir) add("the frames in " + options.frames_dir->string());
    if (with_pacing_log && options.pacing_log && output_target(*options.pacing_log) == OutputTarget::file)
        add(options.pacing_log->string());
    if (count == 0) return cut_short;
    names += (count == 1 && !options.frames_dir ? " was" : " were") + std::string(" not written");
    return cut_short.empty() ? names : cut_short + " and " + names;
}

// The program's text, where standard output carries an output of the run.
void write_to_standard_error(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string signal_name(int signal) {
    if (const char* abbreviation = sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

// One line for a run that did not reach its end: why, and what it did not
// write. Closing the window is the user's own doing and needs saying only
// when it cost an output.
void report_stop(const Program& program, const Options& options, int status) {
    const std::string unwritten = unwritten_outputs(options);
    if (status > status_interrupted_base) {
        report(program, "stopped by " + signal_name(status - status_interrupted_base) +
                            (unwritten.empty() ? "" : ", so " + unwritten));
    } else if (!unwritten.empty()) {
        report(program, std::string(status == status_window_closed ? "the window was closed" : "stopped") +
                            " before the program ended, so " + unwritten);
    }
}

// The run the desktop's loss ends, as far as it has come: a window can lose
// its desktop before the machine runs, while it runs, and once it has ended.
struct RunUnderWay {
    const Program& program;
    const Options& options;
    std::vector<std::unique_ptr<pc::Display>>* displays = nullptr;  // once the machine runs them
    bool ended = false;  // every display finished
};
RunUnderWay* the_run = nullptr;

// Nothing of ours may run through the desktop library's frames, so the run
// ends here, as a stop would end it: outputs not yet finished are removed,
// and one line says why and what was not written. The displays' own lines
// about it are kept quiet: this one says it all.
[[noreturn]] void end_for_lost_desktop(const std::string& what) {
    std::string outputs;
    if (the_run && the_run->displays && !the_run->ended) {
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        for (auto& display : *the_run->displays) display->abandon();
        std::fflush(stderr);
        if (saved >= 0) dup2(saved, STDERR_FILENO);
        if (const std::string unwritten = unwritten_outputs(the_run->options, true); !unwritten.empty())
            outputs = ", so " + unwritten;
    }
    std::fflush(stdout);
    if (the_run)
        std::fprintf(stderr, "%s: %s%s\n", the_run->program.name, what.c_str(), outputs.c_str());
    else
        std::fprintf(stderr, "%s\n", what.c_str());
    _exit(status_front_end);
}

// The keys of --keys-in, then those of --key-at, each at a retrace's
// start as every key reaches the PC, so that the key log replays them
// exactly; at the same retrace, in that order.
pc::KeyLog keys_of_the_run(const pc::KeyLog& replayed, const std::vector<ScheduledKey>& scheduled_keys) {
    pc::KeyLog keys = replayed;
    for (const ScheduledKey& scheduled : scheduled_keys) {
        const std::uint64_t retrace = pc::arrival_retrace(pc::timeline::from_seconds(scheduled.seconds));
        if (scheduled.release)
            keys.events.push_back({retrace, false, pc::scan_code(scheduled.key), 0});
        else
            keys.events.push_back({retrace, true, pc::keystroke(scheduled.key).scan_code, pc::keystroke(scheduled.key).ascii});
    }
    std::stable_sort(keys.events.begin(), keys.events.end(),
                     [](const pc::KeyEvent& a, const pc::KeyEvent& b) { return a.retrace < b.retrace; });
    return keys;
}

}  // namespace

int run_program(const Program& program, const Options& options, const pc::KeyLog& replayed,
                const std::optional<std::filesystem::path>& data_folder) {
    // Taken before the front ends make their working files, so that a
    // signal from here on ends the run the one way, their files removed.
    const pc::StopRequestScope stop_request_scope;
    stop_signal = 0;
    install_stop_signals();

    RunUnderWay run{program, options};
    the_run = &run;
    struct Forget {
        ~Forget() { the_run = nullptr; }
    } forget;

    FrontEnds ends;
    try {
        ends = make_front_ends(options, program, data_folder, end_for_lost_desktop);
    } catch (const std::exception& error) {
        if (stop_signal != 0) {
            report_stop(program, options, status_interrupted_base + stop_signal);
            return status_interrupted_base + stop_signal;
        }
        report(program, describe(error));
        return status_front_end;
    }
    auto& displays = ends.displays;

    // Made before the run, like every output, so that a name it cannot be
    // written at is said before the program has run for nothing.
    std::optional<OutputFile> keys_out;
    try {
        if (options.keys_out) keys_out.emplace(*options.keys_out);
    } catch (const std::exception& error) {
        for (auto& display : displays) display->abandon();
        report(program, describe(error));
        return status_front_end;
    }

    run::RewindableRunSetup setup;
    setup.config.real_time = ends.real_time();
    setup.config.conventional_memory = options.memory_kib * 1024;
    setup.config.tick_start = options.tick_start;
    setup.config.current_directory = options.dos_dir;
    setup.prepare = [&](pc::Machine& machine) {
        if (writes_to_standard_output(options)) machine.set_console_sink(write_to_standard_error);
        if (data_folder) machine.files().add_fallback_folder(*data_folder);
        machine.set_live_display(ends.live);
    };
    std::optional<ClipGate> clip;
    if (options.start_retrace || options.stop_retrace) {
        clip.emplace(displays, options.start_retrace.value_or(0), options.stop_retrace);
        setup.displays.push_back(&*clip);
        setup.earliest_retrace = options.start_retrace.value_or(0);
    } else {
        for (auto& display : displays) setup.displays.push_back(display.get());
    }
    setup.keys = keys_of_the_run(replayed, options.scheduled_keys);
    run::RewindableRun rewindable(std::move(setup));
    // Another machine after each going back: always the one playing now.
    auto machine_now = [&]() -> pc::Machine& { return rewindable.machine(); };
    run.displays = &displays;

    // The keys are written whatever ended the run, so that a run that was
    // stopped can be had again up to its stop. Returns false, having said
    // why, when they cannot be.
    auto write_keys = [&]() {
        if (!keys_out) return true;
        try {
            keys_out->write(pc::format_key_log(machine_now().keyboard().log()));
            keys_out->commit();
            return true;
        } catch (const std::exception& error) {
            report(program, describe(error));
            return false;
        }
    };
    auto abandon_all = [&] {
        run.ended = true;
        for (auto& display : displays) display->abandon();
    };
    auto stopped_with = [&](int status) {
        abandon_all();
        report_stop(program, options, status);
        write_keys();
        std::fflush(stdout);
        return status;
    };
    // The clip's end: not the program's, but every output finished whole, as
    // at an end, with status 0.
    auto clip_ended = [&]() {
        pc::clear_stop_request();
        for (pc::Display* display : machine_now().displays()) display->finish(0);
        run.ended = true;
        return ends.after_end ? ends.after_end(0) : 0;
    };
    int status = 0;
    try {
        try {
            status = rewindable.run(program);
        } catch (const pc::ProgramStopped& stopped) {
            if (!clip || !clip->reached_stop() || stopped.status != 0) throw;
            status = clip_ended();
        }
        run.ended = true;
        report_files_not_found(program, machine_now().files());
        if (ends.after_end && !(clip && clip->reached_stop())) status = ends.after_end(status);
    } catch (const pc::ProgramStopped& stopped) {
        return stopped_with(stopped.status);
    } catch (const std::exception& error) {
        // A front end that could not do its work (FrontEndError), or a path
        // or an allocation that failed on the way. A signal that broke a
        // front end's write is the reason the run ended, not a fault of the
        // front end.
        try {
            machine_now().cancel_rewind();
            machine_now().check_stop();
        } catch (const pc::ProgramStopped& stopped) {
            return stopped_with(stopped.status);
        }
        abandon_all();
        report(program, describe(error));
        return status_front_end;
    }
    if (!write_keys()) return status_front_end;
    std::fflush(stdout);
    return status;
}

namespace {

int parse_and_run(const Program& program, const drowsmere::ProgramDetails& details, int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = parse_options(arguments);
    if (!parsed.error.empty()) {
        report(program, parsed.error);
        return status_usage;
    }
    if (parsed.options.show_help) {
        std::fputs(usage_text(program.name, program_words(details)).c_str(), stdout);
        return 0;
    }
    if (parsed.options.show_version) {
        std::printf("%s %s\n", program.name, program.version);
        return 0;
    }
    if (std::error_code error; !std::filesystem::is_directory(parsed.options.dos_dir, error)) {
        report(program, "--dir: " + parsed.options.dos_dir.string() + " is not a folder" +
                            (error ? " (" + error.message() + ")" : ""));
        return status_usage;
    }
    if (const std::string refusal = check_outputs(parsed.options); !refusal.empty()) {
        report(program, refusal);
        return status_usage;
    }
    if (const std::string missing = missing_front_end_message(parsed.options); !missing.empty()) {
        report(program, missing);
        return status_usage;
    }
    pc::KeyLog replayed;
    if (parsed.options.keys_in) {
        if (const std::string refusal = read_key_log_file(*parsed.options.keys_in, replayed); !refusal.empty()) {
            report(program, refusal);
            return status_usage;
        }
    }
    return run_program(program, parsed.options, replayed, installed_data_folder(program, details));
}

}  // namespace

int program_main(const Program& program, const drowsmere::ProgramDetails& details, int argc, char** argv) {
    // Said where it can be: standard error may be the one that is missing.
    if (!open_missing_standard_streams()) {
        report(program, "cannot open /dev/null for a missing standard input, output or error");
        return status_front_end;
    }
    // Whatever escapes a front end is still one line and a status of ours,
    // never an abort: a path the system would not look at names itself.
    try {
        return parse_and_run(program, details, argc, argv);
    } catch (const std::exception& error) {
        report(program, describe(error));
        return status_front_end;
    }
}

}  // namespace host
