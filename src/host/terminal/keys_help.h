// The keys of the terminal front end, as --help lists them.
#pragma once

#include <string>

namespace host {

// The keys for --help, the fallbacks included: lines of at most 78 columns,
// each ending in a newline.
std::string terminal_keys_help();

}  // namespace host
