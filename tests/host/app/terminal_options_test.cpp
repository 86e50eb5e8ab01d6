// The command-line options of the terminal front end and the recorder.
#include <gtest/gtest.h>

#include "host/app/options.h"

namespace {

using host::parse_options;
using host::TerminalGraphics;

// Each row is compared on all three fields, so it also pins what its arguments must leave alone:
// --record show.gif sets the file but keeps the terminal off and the graphics automatic.
TEST(FrontEndOptions, TerminalAndRecordingAreChosenAsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        bool terminal;
        TerminalGraphics graphics;
        std::optional<std::filesystem::path> record;
    };
    // Values come both as the next argument and after an equals sign. Naming any graphics turns
    // the terminal on, even auto, where that flag is the only difference from the empty row.
    const std::vector<Case> cases = {
        {{}, false, TerminalGraphics::automatic, std::nullopt},
        {{"--terminal"}, true, TerminalGraphics::automatic, std::nullopt},
        {{"--terminal-graphics", "symbols"}, true, TerminalGraphics::symbols, std::nullopt},
        {{"--terminal-graphics=sixels"}, true, TerminalGraphics::sixels, std::nullopt},
        {{"--terminal", "--terminal-graphics", "kitty"}, true, TerminalGraphics::kitty, std::nullopt},
        {{"--terminal-graphics", "auto"}, true, TerminalGraphics::automatic, std::nullopt},
        {{"--record", "show.gif"}, false, TerminalGraphics::automatic, "show.gif"},
        {{"--record=a b.gif", "--terminal"}, true, TerminalGraphics::automatic, "a b.gif"},
    };
    for (const Case& c : cases) {
        const auto r = parse_options(c.arguments);
        // A refused row ends the whole test here, before its options are read; a mismatch below
        // lets the later rows run.
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.terminal, c.terminal) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.terminal_graphics, c.graphics) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.record_file, c.record) << testing::PrintToString(c.arguments);
    }
}

TEST(FrontEndOptions, TerminalColoursAreChosenAsWrittenAndImplyTheTerminal) {
    using host::TerminalColours;
    // No field for the terminal: every row expects it on, including the two that never pass
    // --terminal.
    struct Case {
        std::vector<std::string> arguments;
        TerminalColours colours;
    };
    const std::vector<Case> cases = {
        {{"--terminal"}, TerminalColours::automatic},
        {{"--terminal-colours", "16"}, TerminalColours::ansi_16},
        {{"--terminal-colours=256"}, TerminalColours::indexed_256},
        {{"--terminal", "--terminal-colours", "24bit"}, TerminalColours::truecolour},
    };
    for (const Case& c : cases) {
        const auto r = parse_options(c.arguments);
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.arguments);
        EXPECT_TRUE(r.options.terminal) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.terminal_colours, c.colours) << testing::PrintToString(c.arguments);
    }
    // Near misses are refused, not rounded to a known value. The empty string counts as a value
    // given, so its message ends in not ''.
    for (const char* bad : {"8", "24", "truecolor", ""}) {
        const auto r = parse_options({"--terminal-colours", bad});
        // The std::string comes first because two C strings cannot be joined with +.
        EXPECT_EQ(r.error, std::string("--terminal-colours needs 16, 256 or 24bit, not '") + bad + "'");
    }
}

}  // namespace
