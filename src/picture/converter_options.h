#pragma once
// drowsmere-picture's command line.
#include <string>
#include <vector>

#include "picture/convert_picture.h"

namespace drowsmere::picture {

struct ConverterCommand {
    bool help = false;
    bool version = false;
    std::string input, output;
    ConvertOptions options;
};

// Throws std::invalid_argument with one line for a bad command line.
ConverterCommand parse_converter_command(const std::vector<std::string>& arguments);

extern const char* const converter_usage;

}  // namespace drowsmere::picture
