// The program's main: title, window, panel, key loop, shutdown.
#pragma once

namespace ui {

// The whole life of the program; returns the exit status (0).
int main();

// Every global of the program (core, console, ui) back to its state at
// program start, so that tests can run the program again on a fresh Machine.
void reset_program_state();

}  // namespace ui
