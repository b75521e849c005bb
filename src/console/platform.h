// The one PC the program runs on. The console is the only part of the
// program that speaks to it; everything goes through the Machine's API.
#pragma once

#include "pc/machine.h"

namespace console {

// The program's binding to a Machine, for as long as this object lives: its
// end detaches the Machine again (and gives back the one attached before, so
// that a test may run the program on a second Machine for a while). Hold it
// exactly as long as the Machine lives; once it has ended, a call into the
// PC stops with a message instead of reaching a Machine that is gone.
// Attachments end in the reverse order of their start.
class [[nodiscard]] MachineAttachment {
 public:
  explicit MachineAttachment(pc::Machine& machine);
  ~MachineAttachment();
  MachineAttachment(const MachineAttachment&) = delete;
  MachineAttachment& operator=(const MachineAttachment&) = delete;

 private:
  pc::Machine* machine_;
  pc::Machine* previous_;
};

// Binds the program to a Machine until the returned attachment ends; tests
// bind a fresh one each time.
[[nodiscard]] MachineAttachment attach_machine(pc::Machine& machine);

namespace detail {
extern pc::Machine* bound_machine;
[[noreturn]] void no_machine_attached();
}  // namespace detail

// The attached Machine; stops the program with a message when none is. Every
// call into the PC goes through it, so it is inline.
inline pc::Machine& machine() {
  // A program that runs with no Machine bound, before one is attached or
  // after its attachment ended, has no PC to talk to: stop with a message
  // rather than through a null or dangling reference.
  if (!detail::bound_machine) detail::no_machine_attached();
  return *detail::bound_machine;
}

}  // namespace console
