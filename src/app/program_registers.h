// The program's registers as the snapshots report them: the one place that
// hands the program's own state (ui) to the front ends' snapshot (host).
#pragma once

#include "host/snapshot.h"
#include "ui/shown_registers.h"

namespace app {

inline host::ProgramRegisters program_registers() {
  const ui::ShownRegisters shown = ui::shown_registers();
  host::ProgramRegisters registers;
  for (int r = 0; r < 3; ++r) registers.registers[r] = shown.registers[r];
  registers.base = shown.base_text;
  registers.word = shown.word_text;
  registers.func = shown.func_label;
  return registers;
}

}  // namespace app
