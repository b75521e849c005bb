// The terminal in use as terminfo describes it: its entry loaded once, then
// its capabilities read from it.
#pragma once

#include <string>

namespace host {

// Loads the entry of $TERM for the terminal on standard output. Nothing is
// written to the terminal.
enum class TerminfoLoad {
  loaded,
  unknown_type,        // terminfo does not know the type
  too_many_open_files  // its entry could not be opened: no descriptor left
};
TerminfoLoad terminfo_load();
// Frees the entry.
void terminfo_unload();

// The capability with padding expanded, ready to write; empty when the
// terminal has none.
std::string terminfo_string(const char* capname);
// The same with two parameters applied (cup: row, column).
std::string terminfo_string(const char* capname, int p1, int p2);
// A boolean capability (am, xenl, msgr...).
bool terminfo_flag(const char* capname);
// A numeric capability (colors, pairs...); -1 when the terminal has none.
int terminfo_number(const char* capname);

}  // namespace host
