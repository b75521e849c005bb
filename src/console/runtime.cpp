#include "console/runtime.h"

#include <algorithm>
#include <cstdlib>

#include "console/bios_text.h"
#include "console/bios_video_call.h"
#include "console/platform.h"
#include "pc/bios_data_area.h"

namespace console {

namespace {

int failing_allocations = 0;
int live_blocks = 0;
TextWindow window;

}  // namespace

void* heap_alloc_zeroed(std::size_t bytes) {
  if (failing_allocations > 0) {
    --failing_allocations;
    return nullptr;
  }
  // A request of 0 bytes still gets a block of its own, as from a DOS heap.
  void* block = std::calloc(std::max<std::size_t>(bytes, 1), 1);
  if (block) ++live_blocks;
  return block;
}

void heap_release(void* block) {
  // The static fill texts handed out when the heap was full were never
  // taken from it.
  if (!block || is_fallback_fill_text(block)) return;
  std::free(block);
  --live_blocks;
}

void fail_next_allocations(int count) {
  failing_allocations = count;
}

int live_allocations() {
  return live_blocks;
}

void set_text_window(int first_row, int first_col, int last_row, int last_col) {
  first_row = std::clamp(first_row, 1, pc::video::rows);
  last_row = std::clamp(last_row, first_row, pc::video::rows);
  first_col = std::clamp(first_col, 1, pc::video::columns);
  last_col = std::clamp(last_col, first_col, pc::video::columns);
  window = {first_row, first_col, last_row, last_col};
  set_text_position(1, 1);
}

// Interrupt 10h function 02h on the page that the BIOS shows.
void set_text_position(int row, int col) {
  row = std::clamp(row, 1, window.last_row - window.first_row + 1);
  col = std::clamp(col, 1, window.last_col - window.first_col + 1);
  pc::RegisterBlock regs;
  regs.set_bh(machine().read_byte(pc::bda::segment, pc::bda::active_page));
  regs.set_dh(static_cast<std::uint8_t>(window.first_row - 1 + row - 1));
  regs.set_dl(static_cast<std::uint8_t>(window.first_col - 1 + col - 1));
  bios_video::call(bios_video::set_cursor_position, regs);
}

const TextWindow& text_window() {
  return window;
}

std::uint32_t read_far_dword(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t low = machine().read_word(segment, offset);
  // The high word comes from offset + 2 of the same segment, wrapping at 64 KiB.
  const std::uint32_t high = machine().read_word(segment, static_cast<std::uint16_t>(offset + 2));
  return low | high << 16;
}

void reset_runtime() {
  window = {};
}

}  // namespace console
