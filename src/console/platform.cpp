/*
 * Keeps the one global pointer to the attached Machine; attachments nest through it, each
 * remembering the pointer it replaced.
 */
#include "console/platform.h"

#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "calbrix: %s\n", message);
  std::abort();
}

}  // namespace

namespace detail {

pc::Machine* bound_machine = nullptr;

void no_machine_attached() {
  stop("the program called the PC while no PC was attached");
}

}  // namespace detail

using detail::bound_machine;

MachineAttachment::MachineAttachment(pc::Machine& machine)
    : machine_(&machine), previous_(bound_machine) {
  bound_machine = machine_;
}

MachineAttachment::~MachineAttachment() {
  // Ending out of order would restore previous_ over a newer binding, perhaps to a Machine already
  // gone, so the program aborts.
  if (bound_machine != machine_) stop("a PC was detached while another one was attached");
  bound_machine = previous_;
}

MachineAttachment attach_machine(pc::Machine& machine) {
  return MachineAttachment(machine);
}

}  // namespace console
