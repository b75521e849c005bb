// String capabilities of the terminal in use, read from terminfo once curses
// has set it up.
#pragma once

#include <string>

namespace host {

// The capability with padding expanded, ready to write; empty when the
// terminal has none.
std::string terminfo_string(const char* capname);
// The same with two parameters applied (cup: row, column).
std::string terminfo_string(const char* capname, int p1, int p2);

}  // namespace host
