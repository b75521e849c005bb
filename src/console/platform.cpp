#include "console/platform.h"

#include <cstdio>
#include <cstdlib>

namespace console {

namespace {
pc::Machine* bound_machine = nullptr;
}  // namespace

void attach_machine(pc::Machine& machine) {
  bound_machine = &machine;
}

pc::Machine& machine() {
  if (!bound_machine) {
    // A program that runs before a Machine is bound has no PC to talk to;
    // stop with a message rather than through a null reference.
    std::fputs("calbrix: the program ran before a PC was attached\n", stderr);
    std::abort();
  }
  return *bound_machine;
}

}  // namespace console
