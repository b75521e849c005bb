// The terminal in use as terminfo describes it: its entry loaded once, then
// its capabilities read from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

// Loads the entry of $TERM for the terminal on standard output. Nothing is
// written to the terminal.
enum class TerminfoLoad {
  loaded,
  unknown_type,         // terminfo does not know the type
  too_many_open_files,  // its entry could not be opened: no descriptor left
  no_library            // libtinfo could not be opened (terminfo_library_name)
};
TerminfoLoad terminfo_load();
// Frees the entry and closes libtinfo.
void terminfo_unload();
// The same once every string calbrix writes has been made from the entry,
// unless a function of terminfo_parameterized that calls tiparm is still held (a cup
// that is more than characters and decimal parameters): from then on the
// capabilities read as absent.
void terminfo_let_go();
// The library that reads terminfo, as calbrix opens it ("libtinfo.so.6").
const char* terminfo_library_name();

// The capability with padding expanded (its delays left out where the
// terminal has no pad character), ready to write; empty when the terminal
// has none.
std::string terminfo_string(const char* capname);
// The same with two parameters applied (cup: row, column); empty too where
// the capability cannot take them (terminfo_format_fault).
std::string terminfo_string(const char* capname, int p1, int p2);
// A capability with two parameters looked up and checked once, for strings
// made again and again (cup at every new place): what gives the same bytes
// as terminfo_string(capname, p1, p2), or nothing where the terminal lacks
// the capability or its format cannot take numbers. A format of characters and decimal parameters
// alone is applied without tiparm and needs the entry no more; any other holds on to it: call it
// only while the entry is loaded.
std::function<std::string(int p1, int p2)> terminfo_parameterized(const char* capname);
// Why the capability cannot be given numbers (format_fault); empty when it
// can, or the terminal has none.
std::string terminfo_format_fault(const char* capname);
// A boolean capability (am, xenl, msgr...).
bool terminfo_flag(const char* capname);
// A numeric capability (colors, pairs...); -1 when the terminal has none.
int terminfo_number(const char* capname);

// Why a parameterized string cannot be given numbers alone, read by
// terminfo's grammar: a code that takes a string (%s, %l), which tiparm
// would read a number as a pointer for, or a code cut short (%p0, %{12, a
// trailing %' that tiparm reads past the string's end for); empty when it
// can. The reason names the code: "has %s, which takes a string where
// calbrix passes numbers".
std::string format_fault(std::string_view format);

}  // namespace host
