// What the terminal front end sends, seen on a pseudo-terminal of the test's
// own: the colour escapes for what the environment says of the terminal,
// the refusal of a terminal that cannot draw, each picture as one
// synchronized update, and kitty images deleted as they are replaced.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "terminal_pty.h"

namespace {

using terminal_pty::run_on_pty;

// Mode 1049 switches to the alternate screen with h and back to the ordinary one with l, so what
// was drawn lies between these two.
const std::string enter_screen = "\x1b[?1049h";
const std::string leave_screen = "\x1b[?1049l";
// Mode 2026 brackets a synchronized update: a terminal that knows it shows nothing new between h
// and l, so a half-drawn picture is not seen.
const std::string begin_update = "\x1b[?2026h", end_update = "\x1b[?2026l";

// What was drawn on the alternate screen.
std::string drawn_part(const std::string& screen) {
    // The first entry and the last exit bound the slice, which keeps the entering escape and drops
    // the leaving one. An escape that is missing, or an exit before the entry, gives an empty
    // string, and the callers' assertions then fail on that.
    const std::size_t from = screen.find(enter_screen);
    const std::size_t to = screen.rfind(leave_screen);
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return screen.substr(from, to - from);
}

// The kinds of colour in the SGR escapes of `bytes`: "24bit" (38;2 / 48;2),
// "256" (38;5 / 48;5) and "16" (30-37, 40-47, 90-97, 100-107).
std::set<std::string> colour_kinds(const std::string& bytes) {
    std::set<std::string> kinds;
    // Only digits and semicolons may stand before the m, so private modes such as the one that
    // hides the cursor do not match. An empty parameter list does match and means a reset.
    static const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
        std::vector<int> numbers;
        // The added semicolon ends the last parameter like the others, so the loop needs no
        // special case after it. "38;5;31" gives 38, 5, 31, and an empty list gives a single 0, as
        // an omitted parameter counts as 0.
        std::string parameters = (*it)[1].str() + ';';
        for (std::size_t at; (at = parameters.find(';')) != std::string::npos; parameters.erase(0, at + 1))
            numbers.push_back(at == 0 ? 0 : std::stoi(parameters.substr(0, at)));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            // 38 and 48 take the parameters after them as their colour. One that stands last has
            // none, falls through the ranges below and is counted as "other".
            if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
                kinds.insert(numbers[i + 1] == 2 ? "24bit" : numbers[i + 1] == 5 ? "256" : "other");
                // The colour's own numbers are stepped over, with the loop's ++i adding one more:
                // 38;2;r;g;b is five numbers, 38;5;n is three. Without this the 31 in 38;5;31
                // would be taken for one of the 16 colours.
                i += numbers[i + 1] == 2 ? 4 : 2;
            } else if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
                kinds.insert("16");
            } else if (n != 0 && n != 39 && n != 49) {
                // 0, 39 and 49 only go back to the defaults and name no colour. Anything else,
                // bold for example, adds "other" and so fails a test that expects a single kind.
                kinds.insert("other");
            }
        }
    }
    return kinds;
}

// One run of the program: the variables that describe the terminal, the words on the command line,
// and the one kind of colour, as colour_kinds names it, that may then be drawn.
struct ColourCase {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    const char* kind;
};

// GoogleTest finds this by the argument's type and prints the case by its name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class TerminalColourDepth : public testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColourDepth, SendsOnlyTheColoursTheTerminalHas) {
    const ColourCase& c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--key-at", "1.5"});
    const auto run = run_on_pty(arguments, c.environment);
    // The output is full of escapes, so only its first 200 bytes go into the message; substr
    // accepts a shorter string as well.
    EXPECT_EQ(run.status, 1) << run.screen.substr(0, 200);
    const std::string drawn = drawn_part(run.screen);
    ASSERT_FALSE(drawn.empty()) << "nothing was drawn on the alternate screen";
    // Equal sets ask for two things at once: the expected kind was used, and no other was. A
    // single 256-colour escape in a 24-bit run would give two kinds and fail.
    EXPECT_EQ(colour_kinds(drawn), std::set<std::string>{c.kind});
}

// Left to the environment, COLORTERM decides first if it is truecolor or 24bit, any other value
// being ignored, then a TERM with 256color, and 16 colours remain. An explicit --terminal-colours
// wins over that, upwards and downwards, in both its spellings. The names may hold only letters,
// digits and underscores, because they become parts of test names.
INSTANTIATE_TEST_SUITE_P(
    Environments, TerminalColourDepth,
    testing::Values(
        ColourCase{"truecolor", {"TERM=xterm-256color", "COLORTERM=truecolor"}, {"--terminal"}, "24bit"},
        ColourCase{"colorterm_24bit", {"TERM=xterm", "COLORTERM=24bit"}, {"--terminal"}, "24bit"},
        ColourCase{"xterm_256color", {"TERM=xterm-256color"}, {"--terminal"}, "256"},
        ColourCase{"screen_256color_other_colorterm", {"TERM=screen-256color", "COLORTERM=1"}, {"--terminal"}, "256"},
        ColourCase{"linux_console", {"TERM=linux"}, {"--terminal"}, "16"},
        ColourCase{"plain_xterm", {"TERM=xterm"}, {}, "16"},
        ColourCase{"asked_16_in_truecolor", {"TERM=xterm-256color", "COLORTERM=truecolor"}, {"--terminal-colours", "16"}, "16"},
        ColourCase{"asked_256_on_linux", {"TERM=linux"}, {"--terminal-colours=256"}, "256"},
        ColourCase{"asked_24bit_in_xterm", {"TERM=xterm"}, {"--terminal", "--terminal-colours", "24bit"}, "24bit"}),
    [](const testing::TestParamInfo<ColourCase>& instance) { return std::string(instance.param.name); });

TEST(TerminalRefusal, ATerminalThatCannotDrawIsRefusedInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* said;
    };
    // An empty TERM counts as one not set, and neither COLORTERM nor an explicit colour depth
    // makes up for a dumb terminal. With no front end named the message is a different one, but
    // the status is the same.
    const std::vector<Case> cases = {
        {{"--terminal"}, {"TERM=dumb"}, "drowsmere: --terminal needs a terminal that can draw, and TERM is dumb"},
        {{"--terminal"}, {}, "drowsmere: --terminal needs a terminal that can draw, and TERM is not set"},
        {{"--terminal-graphics", "symbols"}, {"TERM="}, "TERM is not set"},
        {{"--terminal-colours", "24bit"}, {"TERM=dumb", "COLORTERM=truecolor"}, "TERM is dumb"},
        {{}, {"TERM=dumb"}, "drowsmere: no display, and the terminal cannot draw (TERM is dumb)"},
        {{}, {}, "(TERM is not set)"},
    };
    for (const Case& c : cases) {
        const auto run = run_on_pty(c.arguments, c.environment);
        const std::string what = testing::PrintToString(c.arguments) + " " + testing::PrintToString(c.environment);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_NE(run.screen.find(c.said), std::string::npos) << what << ": " << run.screen;
        // One line, and the terminal never taken.
        EXPECT_EQ(run.screen.find('\n'), run.screen.size() - 1) << what << ": " << run.screen;
        EXPECT_EQ(run.screen.find('\x1b'), std::string::npos) << what << ": " << run.screen;
    }
}

TEST(TerminalSynchronizedUpdate, EveryPictureIsOneUpdate) {
    const auto run = run_on_pty({"--terminal", "--key-at", "1.5"}, {"TERM=xterm-256color", "COLORTERM=truecolor"});
    ASSERT_EQ(run.status, 1);
    // The exact opening: alternate screen, cursor hidden, attributes reset, screen cleared, cursor
    // home. These bytes stand outside any update, so they are cut off before the body is walked.
    const std::string enter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
    // The restore closes a picture the end cut short, and its update.
    const std::string restore = "\x1b\\" + end_update + "\x1b[0m\x1b[?25h" + leave_screen;
    const std::size_t from = run.screen.find(enter), to = run.screen.rfind(restore);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string body = run.screen.substr(from + enter.size(), to - from - enter.size());
    int pictures = 0;
    // At the top of each round `at` is where an update must begin. Stray bytes between two updates
    // therefore stop the walk instead of being skipped.
    for (std::size_t at = 0; at < body.size();) {
        // The leftover passes only if it is a proper beginning of the opening escape, such as its
        // first four bytes; one byte more or a different one makes the comparison nonzero.
        if (body.compare(at, begin_update.size(), begin_update) != 0) {
            // Only the start of an update the end cut short may be left.
            EXPECT_EQ(begin_update.compare(0, body.size() - at, body, at), 0)
                << "bytes outside an update at " << at << ": " << testing::PrintToString(body.substr(at, 40));
            break;
        }
        const std::size_t end = body.find(end_update, at);
        // The search starts behind this update's own opening, or it would find that again. A
        // second opening before the closing escape means that updates are nested.
        const std::size_t next = body.find(begin_update, at + begin_update.size());
        if (end == std::string::npos) break;  // the last picture, cut short at the end
        EXPECT_TRUE(next == std::string::npos || next > end) << "an update begins inside another at " << next;
        EXPECT_GT(end, at + begin_update.size()) << "an empty update";
        ++pictures;
        at = end + end_update.size();
    }
    EXPECT_GE(pictures, 2) << "the show and the credits page are drawn";
}

TEST(TerminalKittyImages, EachImageIsDeletedOnceTheNextIsUp) {
    // A terminal that says its cells are 10x20 pixels, where kitty graphics are asked for.
    const auto run = run_on_pty({"--terminal-graphics", "kitty", "--key-at", "2.5"},
                                {"TERM=xterm-kitty", "COLORTERM=truecolor"}, {100, 30, 1000, 600});
    ASSERT_EQ(run.status, 1);
    const std::string drawn = drawn_part(run.screen);
    // The group takes a graphics command's keys and stops at the semicolon before the payload, or
    // at the escape that ends a command without one, so image data is never searched for keys.
    static const std::regex command("\x1b_G([^;\x1b]*)");
    // The id counts only as a whole key, at the start or after a comma, and up to the next comma
    // or the end.
    static const std::regex id_key("(^|,)i=([0-9]+)(,|$)");
    struct Image {
        std::size_t at;
        std::string id;
    };
    std::vector<Image> images;
    std::vector<std::pair<std::size_t, std::string>> deletes;
    for (auto it = std::sregex_iterator(drawn.begin(), drawn.end(), command); it != std::sregex_iterator(); ++it) {
        const std::string keys = (*it)[1].str();
        const auto at = static_cast<std::size_t>(it->position());
        // q=2 silences the terminal's replies, errors included. A reply would arrive as input,
        // where it could be taken for typing.
        EXPECT_NE(keys.find("q=2"), std::string::npos) << "a command the terminal would answer: " << keys;
        std::smatch id;
        const bool named = std::regex_search(keys, id, id_key);
        // a=T sends an image and shows it, a=d deletes. A command with neither, such as a further
        // chunk of the same image, is checked for q=2 only.
        if (keys.find("a=T") != std::string::npos) {
            ASSERT_TRUE(named) << "an image without an id cannot be deleted: " << keys;
            images.push_back({at, id[2].str()});
        } else if (keys.find("a=d") != std::string::npos) {
            ASSERT_TRUE(named) << keys;
            EXPECT_NE(keys.find("d=I"), std::string::npos) << "the image's data is kept: " << keys;
            deletes.emplace_back(at, id[2].str());
        }
    }
    ASSERT_GE(images.size(), 2u) << "the show's pictures were drawn as kitty images";
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Deleted after the next image is sent and before the one after that
        // (the last one: before the terminal is given back).
        const std::size_t from = i + 1 < images.size() ? images[i + 1].at : images[i].at;
        // With images at 100, 500 and 900, the first must be deleted between 500 and 900, the
        // second between 900 and the end. The last has no successor, so its range runs from its
        // own position to the end.
        const std::size_t to = i + 2 < images.size() ? images[i + 2].at : drawn.size();
        bool deleted = false;
        for (const auto& [at, id] : deletes) deleted = deleted || (at > from && at < to && id == images[i].id);
        EXPECT_TRUE(deleted) << "image " << i << " (id " << images[i].id << ") stays in the terminal's memory";
        if (i + 1 < images.size()) {
            // Only neighbours are compared, so two ids used in turn would pass.
            EXPECT_NE(images[i].id, images[i + 1].id) << "a new image replaces the one shown";
        }
    }
}

}  // namespace
