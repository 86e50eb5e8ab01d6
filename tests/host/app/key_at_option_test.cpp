// --key-at takes one plain decimal number of seconds and nothing a general
// number reader would also take.
#include <gtest/gtest.h>

#include "host/app/options.h"

namespace {

TEST(KeyAtOption, TakesPlainDecimalSecondsOnly) {
    const struct {
        const char* text;
        double seconds;  // < 0: refused
    } cases[] = {
        {"0", 0.0},       {"5", 5.0},        {"2.5", 2.5},      {"007", 7.0},     {"0.125", 0.125},
        {"86399.999", 86'399.999},
        {"0x10", -1},     {" 5", -1},        {"5 ", -1},        {"+5", -1},       {"-1", -1},
        {"1e2", -1},      {"5.", -1},        {".5", -1},        {"", -1},         {"inf", -1},
        {"nan", -1},      {"1,5", -1},       {"1.2.3", -1},     {"86400", -1},    {"5s", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const host::ParseResult r = host::parse_options({"--key-at", c.text});
        if (c.seconds < 0) {
            EXPECT_NE(r.error.find("--key-at"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(std::string("'") + c.text + "'"), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.options.key_at_seconds, std::vector<double>{c.seconds});
        }
    }
}

}  // namespace
