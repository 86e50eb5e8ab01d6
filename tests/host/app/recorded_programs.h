#pragma once
// Guest programs both recorders are tried on, and a recording cut short by
// an interrupt: what the user asked for and what the process said.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "host/app/options.h"
#include "host/app/run_program.h"
#include "pc/platform.h"
#include "toolkit/hardware.h"

namespace recorded_programs {

// Mode 13h: black; a 10x10 square in colour 4 after one tick; colour 4
// changed after the next; one tick more.
inline void square_then_recoloured() {
    using namespace drowsmere;
    set_video_mode(0x13);
    const DacColour orange{63, 21, 0};
    set_dac_entry(4, &orange);
    wait_ticks(1);
    for (int y = 20; y < 30; ++y)
        for (int x = 10; x < 20; ++x) screen[y * 320 + x] = 4;
    wait_ticks(1);
    const DacColour green{0, 63, 32};
    set_dac_entry(4, &green);
    wait_ticks(1);
}

// Text mode with "Hi", for two ticks.
inline void hi_in_text_mode() {
    using namespace drowsmere;
    set_video_mode(0x03);
    pc::dos_print("Hi");
    wait_ticks(2);
}

// Two pictures, then SIGINT as if from the terminal: the program must not
// run on after it.
inline int interrupted_program() {
    using namespace drowsmere;
    set_video_mode(0x13);
    wait_retrace();
    screen[0] = 1;
    wait_retrace();
    std::raise(SIGINT);
    wait_retrace();
    ADD_FAILURE() << "the program went on after the interrupt";
    return 0;
}

struct InterruptedRecording {
    int status;
    std::string said;  // stderr
};

// Runs `interrupted_program` as the program does, recording to `file`.
inline InterruptedRecording record_until_interrupted(const std::filesystem::path& file) {
    host::Options options;
    options.record_file = file;
    testing::internal::CaptureStderr();
    const int status = host::run_program({"drowsmere", "test", nullptr, interrupted_program}, options);
    return {status, testing::internal::GetCapturedStderr()};
}

}  // namespace recorded_programs
