// The one PC the program runs on. The console is the only part of the
// program that speaks to it; everything goes through the Machine's API.
#pragma once

#include "pc/machine.h"

namespace console {

// Binds the program to a Machine; tests bind a fresh one each time.
void attach_machine(pc::Machine& machine);
pc::Machine& machine();

}  // namespace console
