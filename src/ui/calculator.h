// The program's main: title, window, panel, key loop, shutdown; and the one
// way to start it on a PC.
#pragma once

namespace pc {
class Machine;
}

namespace ui {

// Starts the program on `machine` as DOS starts one: binds the program to
// the Machine for the run, puts every global back to its state at program
// start and runs main; returns its exit status. Every front end, the fuzz
// target, the benchmarks and the tests start it this way, inside the
// Machine's program start and exit:
//   machine.run_program([&] { return ui::start_program(machine); });
// The globals stay as the run left them, for a caller to look at; the heap
// blocks the program still holds go back with reset_program_state.
int start_program(pc::Machine& machine);

// The whole life of the program; returns the exit status (0).
int main();

// Every global of the program (core, console, ui) back to its state at
// program start, and the heap blocks it holds given back.
void reset_program_state();

}  // namespace ui
