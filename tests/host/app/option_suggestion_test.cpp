// A mistyped option is answered with the option it most likely meant, and
// only when one is close: a far-off word gets no guess that would mislead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/options.h"

namespace {

struct Mistyped {
    std::vector<std::string> arguments;
    std::string suggested;  // empty: no suggestion at all
};

class OptionSuggestion : public testing::TestWithParam<Mistyped> {};

TEST_P(OptionSuggestion, SuggestsOnlyACloseOption) {
    const Mistyped& row = GetParam();
    const std::string error = host::parse_options(row.arguments).error;
    ASSERT_NE(error, "") << "the line must be refused";
    EXPECT_NE(error.find("'" + row.arguments.front() + "'"), std::string::npos) << error;
    if (row.suggested.empty()) {
        EXPECT_EQ(error.find("did you mean"), std::string::npos) << error;
    } else {
        EXPECT_NE(error.find("did you mean " + row.suggested + "?"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionSuggestion,
    testing::Values(
        // Two letters swapped: two edits.
        Mistyped{{"--recrod", "show.gif"}, "--record"},
        // A letter left out, one put in, one changed.
        Mistyped{{"--frame", "out"}, "--frames"},
        Mistyped{{"--fullscreeen"}, "--fullscreen"},
        Mistyped{{"--scalr", "3"}, "--scale"},
        // With its value after '=' the name alone is looked at.
        Mistyped{{"--recrod=show.gif"}, "--record"},
        // The start of exactly one option, however far from its whole name.
        Mistyped{{"--full"}, "--fullscreen"},
        Mistyped{{"--pacing"}, "--pacing-log"},
        // Missing one dash.
        Mistyped{{"-window"}, "--window"},
        // The start of several options, none of them within two edits.
        Mistyped{{"--term"}, ""},
        // Far from everything.
        Mistyped{{"--bogus"}, ""},
        Mistyped{{"--colourful"}, ""},
        Mistyped{{"-x"}, ""},
        // A word that is no option at all gets no guess.
        Mistyped{{"stray"}, ""}));

TEST(OptionSuggestionCloser, OfTwoOptionsStartingAlikeTheCloserWins) {
    // The start of both --scale and --scaling: one edit from the first, three from the second.
    const std::string error = host::parse_options({"--scal", "2"}).error;
    EXPECT_NE(error.find("did you mean --scale?"), std::string::npos) << error;
}

TEST(OptionSuggestionValue, AFlagGivenAValueSaysItTakesNone) {
    const std::string error = host::parse_options({"--terminal=yes"}).error;
    EXPECT_NE(error.find("--terminal takes no value"), std::string::npos) << error;
}

}  // namespace
