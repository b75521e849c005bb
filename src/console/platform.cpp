#include "console/platform.h"

#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

pc::Machine* bound_machine = nullptr;

[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "calbrix: %s\n", message);
  std::abort();
}

}  // namespace

MachineAttachment::MachineAttachment(pc::Machine& machine)
    : machine_(&machine), previous_(bound_machine) {
  bound_machine = machine_;
}

MachineAttachment::~MachineAttachment() {
  if (bound_machine != machine_) stop("a PC was detached while another one was attached");
  bound_machine = previous_;
}

MachineAttachment attach_machine(pc::Machine& machine) {
  return MachineAttachment(machine);
}

pc::Machine& machine() {
  // A program that runs with no Machine bound, before one is attached or
  // after its attachment ended, has no PC to talk to: stop with a message
  // rather than through a null or dangling reference.
  if (!bound_machine) stop("the program called the PC while no PC was attached");
  return *bound_machine;
}

}  // namespace console
