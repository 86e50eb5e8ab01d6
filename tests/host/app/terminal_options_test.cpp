// The command-line options of the terminal front end and the recorder.
#include <gtest/gtest.h>

#include "host/app/options.h"

namespace {

using host::parse_options;
using host::TerminalGraphics;

TEST(FrontEndOptions, TerminalAndRecordingAreChosenAsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        bool terminal;
        TerminalGraphics graphics;
        std::optional<std::filesystem::path> record;
    };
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
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.terminal, c.terminal) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.terminal_graphics, c.graphics) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.options.record_file, c.record) << testing::PrintToString(c.arguments);
    }
}

}  // namespace
