// Text from outside (a script's token, a file name, TERM, a locale) made
// safe to print in a message: no byte of it reaches the terminal as a
// control.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Bytes made safe to print: printable ASCII stays, \ and " are escaped, every
// other byte (controls, anything beyond ASCII) is written \xHH. Longer input
// is cut after max_bytes and marked with "...".
std::string escape_for_terminal(std::string_view bytes, std::size_t max_bytes = 40);

// A name from the environment as a message may print it: printable ASCII as
// it is, every other byte '?', cut after `max_bytes`.
std::string printable_name(std::string_view name, std::size_t max_bytes = 40);

}  // namespace host
