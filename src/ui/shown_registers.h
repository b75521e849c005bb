// What the panel shows of the calculator's state, read from the program's
// globals for a front end that reports it (the JSON snapshot's registers):
// the front end never reads it off the screen.
#pragma once

#include <cstdint>

namespace ui {

struct ShownRegisters {
  std::uint32_t registers[3];  // registers 1, 2 and 3 as 32-bit patterns
  char base_text[3];           // BASE: "16", "10" or "08"
  char word_text[2];           // WORD #: "1" or "2"
  char func_label[5];          // FUNC: the last function's name, as shown
};

ShownRegisters shown_registers();

}  // namespace ui
