/*
 * Turns a list of key events into text and back, refusing text that breaks a rule with a message
 * naming the line. Writing is one pass over the events. Reading cuts the text into lines, strips
 * comments and outer blanks, insists on the version line first, then splits each remaining line
 * into fields and checks them against the previous key's retrace. The first bad line ends the
 * reading, so a caller gets either a whole log or an empty one with an error.
 */
#include "pc/key_log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>

namespace pc {
namespace {

// Carriage returns count as blanks here, so lines ending in CR LF read the same; fields_of does
// not split on them and relies on this having run first.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        // The last field has no blank after it, so the search gives npos, which min brings back to
        // the line's end.
        const auto end = std::min(line.find_first_of(" \t", start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

bool all_digits(std::string_view text, bool hex) {
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && letter)) return false;
    }
    // Empty text passes the loop untouched and must be refused here.
    return !text.empty();
}

bool parse_byte(std::string_view text, std::uint8_t& out) {
    if (text.size() != 2 || !all_digits(text, true)) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc{} && ptr == text.data() + text.size();
}

// One string appended piece by piece: a chain of `"..." + std::string(...)`
// inserts at the front of a temporary, which gcc 12 inlines into a memcpy it
// wrongly takes for overlapping (-Wrestrict) in optimised builds.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

// Empty when `fields` is a good key; else why not.
std::string parse_event(const std::vector<std::string_view>& fields, std::uint64_t previous, KeyEvent& event) {
    if (fields.size() < 4) return "a key needs a retrace, down or up, a scan code and an ASCII code";
    if (fields.size() > 4) return joined({"unexpected '", fields[4], "' after the key"});
    const std::string_view retrace = fields[0];
    const auto [ptr, ec] = std::from_chars(retrace.data(), retrace.data() + retrace.size(), event.retrace);
    // A number too big for 64 bits leaves event.retrace unchanged, so the range test alone would
    // miss it; ec catches it.
    if (!all_digits(retrace, false) || ec != std::errc{} || ptr != retrace.data() + retrace.size() ||
        event.retrace > last_loggable_retrace)
        return joined({"the retrace '", retrace, "' is not a whole number from 0 to ",
                       std::to_string(last_loggable_retrace)});
    // Equal retraces are allowed: after 350, another 350 passes and 349 is refused.
    if (event.retrace < previous)
        return joined({"retrace ", std::to_string(event.retrace), " comes after retrace ", std::to_string(previous)});
    if (fields[1] != "down" && fields[1] != "up") return joined({"'", fields[1], "' is neither down nor up"});
    event.down = fields[1] == "down";
    if (!parse_byte(fields[2], event.scan_code) || event.scan_code >= 0x80)
        return joined({"the scan code '", fields[2], "' is not two hexadecimal digits from 00 to 7F"});
    if (!parse_byte(fields[3], event.ascii))
        return joined({"the ASCII code '", fields[3], "' is not two hexadecimal digits"});
    return {};
}

}  // namespace

std::string format_key_log(const KeyLog& log) {
    std::string text(key_log_version_line);
    text += "\n# retrace down|up scan ascii\n";
    for (const KeyEvent& event : log.events) {
        // The longest line is 20 digits, " down", two 3-character codes and a newline: 32
        // characters and the terminator.
        char line[64];
        std::snprintf(line, sizeof line, "%llu %s %02X %02X\n", static_cast<unsigned long long>(event.retrace),
                      event.down ? "down" : "up", event.scan_code, event.ascii);
        text += line;
    }
    return text;
}

KeyLogReading parse_key_log(std::string_view text) {
    KeyLogReading reading;
    bool versioned = false;
    std::uint64_t previous = 0;
    std::size_t number = 0;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // After a final newline, `at` equals the size and an empty piece remains; it is not a line
        // and must not be counted.
        if (end == text.size() && line.empty()) break;
        ++number;
        const auto fail = [&](const std::string& why) {
            reading.log = {};
            reading.error = joined({"line ", std::to_string(number), ": ", why});
            return reading;
        };
        // Tested before the comment is cut off, so a NUL inside a comment is refused too.
        if (line.find('\0') != std::string_view::npos) return fail("a NUL byte: this is not a key log");
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (!versioned) {
            // rfind from position 0 tests only the start of the line: "drowsmere-keys 2" gets the
            // version message, unrelated text the one below.
            if (line.rfind("drowsmere-keys", 0) == 0 && line != key_log_version_line)
                return fail(joined({"'", line, "' is a version this program cannot read (it reads '",
                                    key_log_version_line, "')"}));
            if (line != key_log_version_line)
                return fail(joined({"the key log must start with '", key_log_version_line, "'"}));
            versioned = true;
            continue;
        }
        KeyEvent event;
        if (std::string why = parse_event(fields_of(line), previous, event); !why.empty()) return fail(why);
        previous = event.retrace;
        reading.log.events.push_back(event);
    }
    if (!versioned)
        reading.error = joined({"line ", std::to_string(number == 0 ? 1 : number), ": no '", key_log_version_line,
                                "' line: this is not a key log"});
    return reading;
}

}  // namespace pc
