// The program's registers as the snapshots report them: the one place that
// hands the program's own state (ui) to the front ends' snapshot (host).
#pragma once

#include <string_view>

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

// The calculator's base now: 16, 10 or 8.
inline int current_base() {
  const ui::ShownRegisters shown = ui::shown_registers();
  const std::string_view base = shown.base_text;
  return base == "10" ? 10 : base == "08" ? 8 : 16;
}

}  // namespace app
