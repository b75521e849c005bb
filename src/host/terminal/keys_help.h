// The keys of the terminal front end, as --help lists them.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// What a key does by the program's own name for it ("Inc"), or nullptr for
// a key that does nothing: the program's key table (ui::key_chart_name).
using KeyChartName = const char* (*)(std::uint16_t key);

// The keys for --help, the fallbacks included: lines of at most 78 columns,
// each ending in a newline. The chart of the function keys, alone and with
// Shift, Alt and Ctrl, is made from `chart_name`.
std::string terminal_keys_help(KeyChartName chart_name);

}  // namespace host
