#pragma once
// The few hardware operations the whole program needs: video mode, the DAC,
// the vertical retrace, the BIOS tick count and the keyboard status.
#include <cstdint>

namespace drowsmere {

// VGA mode-13h video memory at A000:0000; pixel (x, y) is the byte at y * 320 + x.
extern std::uint8_t* const screen;

struct DacColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

void set_video_mode(std::uint8_t mode);
void set_dac_entry(std::uint8_t index, const DacColour* colour);
void get_dac_entry(std::uint8_t index, DacColour* colour);
// Returns at the start of a vertical retrace.
void wait_retrace();
// Returns once the tick count has moved `n` ticks from its value at the call.
void wait_ticks(std::uint16_t n);
bool key_waiting();

// DOS standard output: the text screen shows it in text mode, and it goes to
// the process's standard output.
void dos_print(const char* text);
// Ends the program at once with `status` (0-255), as the DOS exit call does.
[[noreturn]] void dos_exit(int status);

}  // namespace drowsmere
