// The legend of the calculator's window, for the room around the PC's
// screen (the terminal's rows below it, the page beside the canvas): the
// columns named, the bits numbered over the binary column, the current
// word, and each register's bytes as characters. Never on the PC's cells.
#pragma once

#include <string>
#include <vector>

#include "host/snapshot.h"

namespace host {

// The legend's lines, each for the PC's 80 columns (its markers under the
// window's columns; the last column left free), as UTF-8 where `utf8`,
// else ASCII. Built from what the program reports, never from the screen.
std::vector<std::string> legend_lines(const ProgramRegisters& registers, bool utf8);

inline constexpr int legend_rows = 4;

}  // namespace host
