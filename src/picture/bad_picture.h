#pragma once
// An input the converter refuses: not a picture it reads, damaged, too large.
// The message is one line that says what is wrong with the file.
#include <stdexcept>

namespace drowsmere::picture {

struct BadPicture : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace drowsmere::picture
