// What calbrix wrote, played back in a terminal of its own: for tests that
// take calbrix's output off a pseudo-terminal of their own (to stall it or
// slow it down) and then need to see what a terminal makes of those bytes.
#pragma once

#include <string>
#include <string_view>

#include "terminal_cells.h"

namespace e2e {

// Plays `output` in a fresh 80 x 25 xterm-256color pane and waits until its
// 25 rows show `expected` as calbrix draws it at that depth. The
// differences still there when the wait ends, or empty. `name` keeps the
// temporary file of one test apart from another's.
std::string replay_and_compare(const std::string& output, const Snapshot& expected,
                               std::string_view name);

}  // namespace e2e
