// The URL a program's file is fetched from: its folders kept, each segment
// encoded as encodeURIComponent would, and no name that leaves the page's
// folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "web/page_file_url.h"

namespace {

using web::page::page_file_url;

TEST(PageFileUrl, KeepsFoldersAndEncodesEachSegmentOnItsOwn) {
    struct Case {
        std::string_view name;
        std::string_view url;
    };
    const Case cases[] = {
        {"dusk.pcx", "dusk.pcx"},
        {"data/level.dat", "data/level.dat"},
        {"a/b/c/d.dat", "a/b/c/d.dat"},
        {"my file.dat", "my%20file.dat"},
        // Bytes a URL would read as its own syntax: a query, a fragment, an escape.
        {"what?.dat", "what%3F.dat"},
        {"level#2.dat", "level%232.dat"},
        {"100%.dat", "100%25.dat"},
        {"a+b&c=d;e,f:g@h$i.dat", "a%2Bb%26c%3Dd%3Be%2Cf%3Ag%40h%24i.dat"},
        // encodeURIComponent leaves these alone.
        {"A-Z_a.z!~*'()09", "A-Z_a.z!~*'()09"},
        // UTF-8 byte by byte: "é" is C3 A9.
        {"donn\xC3\xA9" "es/niveau.dat", "donn%C3%A9es/niveau.dat"},
        {"tab\there", "tab%09here"},
        // Dots inside a segment are a name, not a step up.
        {"...", "..."},
        {"..level", "..level"},
        {"level..", "level.."},
        {".hidden/.x", ".hidden/.x"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name));
        EXPECT_EQ(page_file_url(test.name), std::optional<std::string>(test.url));
    }
}

TEST(PageFileUrl, RefusesEveryNameThatCouldLeaveThePagesFolder) {
    const std::string_view refused[] = {
        "",
        "/",
        "/etc/passwd",
        "//elsewhere.example/x.dat",
        "..",
        ".",
        "../secret.dat",
        "data/../../secret.dat",
        "data/..",
        "./level.dat",
        "data/./level.dat",
        "data//level.dat",
        "data/",
        "..\\secret.dat",
        "data\\level.dat",
        "level.dat\\",
    };
    for (const std::string_view name : refused) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(page_file_url(name), std::nullopt);
    }
}

}  // namespace
