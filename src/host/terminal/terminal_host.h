// calbrix in a real terminal, on ncursesw.
#pragma once

#include "pc/machine.h"

namespace host {

struct TerminalOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;  // --palette ansi: the terminal's own colours
  bool turbo = false;         // --turbo: no pacing of the title
};

// Runs the program (the callable) on a Machine shown in the terminal on
// standard input and output; gives the terminal back in every ending.
// Returns the process exit status.
int run_terminal(const TerminalOptions& options, const std::function<int()>& program_main);

}  // namespace host
