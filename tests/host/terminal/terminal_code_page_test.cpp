// The PC's characters as a terminal shows them in the text page.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/terminal/terminal_code_page.h"
#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_text_page.h"
#include "pc/video_card.h"

namespace {

// The codes below 0x20 matter here: in the text page they are pictures, not the control codes that
// a terminal would obey.
TEST(TerminalCodePage, ShowsThePcCharactersAsTheirUnicodeEquivalents) {
    // From the code page's published character names.
    struct Case {
        std::uint8_t code;
        char32_t unicode;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0x00, U' ', "null shows nothing"},
        {0x01, U'\u263A', "white smiling face"},
        {0x03, U'\u2665', "black heart suit"},
        {0x0D, U'\u266A', "eighth note"},
        {0x18, U'\u2191', "upwards arrow"},
        {0x1F, U'\u25BC', "black down-pointing triangle"},
        {0x41, U'A', "ASCII as it is"},
        {0x7F, U'\u2302', "house"},
        {0x82, U'\u00E9', "small e with acute"},
        {0x9C, U'\u00A3', "pound sign"},
        {0xB0, U'\u2591', "light shade"},
        {0xB3, U'\u2502', "light vertical"},
        {0xC9, U'\u2554', "double down and right"},
        {0xCD, U'\u2550', "double horizontal"},
        {0xDB, U'\u2588', "full block"},
        {0xDF, U'\u2580', "upper half block"},
        {0xE1, U'\u00DF', "sharp s"},
        {0xE3, U'\u03C0', "small pi"},
        {0xF8, U'\u00B0', "degree sign"},
        {0xFE, U'\u25A0', "black square"},
        {0xFF, U'\u00A0', "no-break space"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(host::code_page_glyph(c.code)), static_cast<std::uint32_t>(c.unicode)) << c.name;
}

TEST(TerminalCodePage, GivesEveryCodeItsOwnPrintableCharacter) {
    // A slip in the table shows as two codes on one character, or a code
    // that the terminal would act on instead of showing.
    std::map<char32_t, int> first_code;
    // Code 0 is left out because it shows as a space, which would count as a duplicate of code
    // 0x20.
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = host::code_page_glyph(static_cast<std::uint8_t>(code));
        // Rejects the controls below 0x20 and those from 0x7F to 0x9F. The no-break space of code
        // 0xFF is 0xA0, just past the upper range.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code << " is a control character";
        // emplace leaves an existing entry alone, so on a clash `at` still holds the earlier code
        // and the message can name both.
        const auto [at, fresh] = first_code.emplace(glyph, code);
        EXPECT_TRUE(fresh) << "codes " << at->second << " and " << code << " show the same character";
    }
}

TEST(TerminalCodePage, TheTextPageReachesTheTerminalAsUtf8) {
    std::vector<std::uint8_t> page(pc::text_page_bytes, 0);
    // A cell takes two bytes, the character and then its attribute. Attribute 0x07 is colour 7 on
    // colour 0, the same for the whole page.
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
    const std::vector<std::uint8_t> line = {0xC9, 0xCD, 0xBB, 'C', 'a', 'f', 0x82, 0x03};
    // Only the even bytes change, so the eight characters fill the first cells of the top row and
    // keep the attribute set above.
    for (std::size_t i = 0; i < line.size(); ++i) page[i * 2] = line[i];
    pc::Palette palette{};
    // Entry 7 is the text's foreground; the other entries stay zero, so the background is black.
    palette[7] = {42, 42, 42};
    host::CellGrid grid(80, 25);
    host::text_page_cells(page, palette, grid);
    host::TerminalScreen screen;
    const std::string bytes = screen.update(grid);
    // The characters must come out unbroken: their cells share one pair of colours, so no escape
    // belongs between them. A search is used because escapes and the rest of the page surround
    // them.
    EXPECT_NE(bytes.find("\u2554\u2550\u2557Caf\u00e9\u2665"), std::string::npos) << bytes.substr(0, 80);
}

}  // namespace
