// What is left of a picture whose writing failed.
#pragma once

#include <string>

namespace picture {

// Removes the half-written file at `path` if it is a regular file. Anything
// else (a device such as /dev/full, a pipe) is the user's and stays.
void discard_file(const std::string& path);

}  // namespace picture
