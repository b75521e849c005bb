/*
 * Copies the global register file into a self-contained value, so a caller can report the panel's
 * registers and labels without holding pointers into live state.
 */
#include "ui/shown_registers.h"

#include <cstring>

#include "core/register_file.h"

namespace ui {

ShownRegisters shown_registers() {
  const core::RegisterFile& file = core::register_file;
  ShownRegisters shown{};
  for (int r = 1; r <= 3; ++r)
    shown.registers[r - 1] = static_cast<std::uint32_t>(file.registers[r]);
  // Each copy is sized by its destination, so the source slots must hold at least 3, 2 and 5
  // bytes.
  std::memcpy(shown.base_text, file.base_text, sizeof shown.base_text);
  std::memcpy(shown.word_text, file.word_text, sizeof shown.word_text);
  std::memcpy(shown.func_label, file.func_label, sizeof shown.func_label);
  // The slots are NUL-terminated texts; the copies stay so whatever they held.
  shown.base_text[sizeof shown.base_text - 1] = '\0';
  shown.word_text[sizeof shown.word_text - 1] = '\0';
  shown.func_label[sizeof shown.func_label - 1] = '\0';
  return shown;
}

}  // namespace ui
