#include "console/runtime.h"

#include "console/bios_text.h"
#include "console/platform.h"

namespace console {

void* heap_alloc_zeroed(std::size_t bytes) {
  return machine().allocate_zeroed(bytes);
}

void heap_release(void* block) {
  // The static fill texts handed out when the heap was full were never
  // taken from it.
  if (is_fallback_fill_text(block)) return;
  machine().release(block);
}

void set_text_window(int first_row, int first_col, int last_row, int last_col) {
  machine().set_text_window(first_row, first_col, last_row, last_col);
}

void set_text_position(int row, int col) {
  machine().set_text_position(row, col);
}

std::uint32_t read_far_dword(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t low = machine().read_word(segment, offset);
  // The high word comes from offset + 2 of the same segment, wrapping at 64 KiB.
  const std::uint32_t high = machine().read_word(segment, static_cast<std::uint16_t>(offset + 2));
  return low | high << 16;
}

}  // namespace console
