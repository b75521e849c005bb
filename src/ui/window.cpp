// The pop-up window stack: a window saves the cells it covers and the cursor
// position, and gives both back when it closes.
#include "ui/window.h"

#include <cstddef>

#include "console/bios_text.h"
#include "console/direct_screen.h"
#include "console/runtime.h"

namespace ui {

WindowStack window_stack{};
std::int16_t win_depth = 0;

namespace {

constexpr int slot_count =
    static_cast<int>(sizeof window_stack.slots / sizeof window_stack.slots[0]);

// The slot the operations act on; none for a depth outside the stack, so
// that a stray depth cannot reach past the table.
WindowSlot* current_slot() {
  if (win_depth < 0 || win_depth >= slot_count) return nullptr;
  return &window_stack.slots[win_depth];
}

std::size_t cell_count(const WindowSlot& slot) {
  if (slot.height <= 0 || slot.width <= 0) return 0;
  return static_cast<std::size_t>(slot.height) * static_cast<std::size_t>(slot.width);
}

void release_cells(WindowSlot& slot) {
  if (slot.cells) console::heap_release(slot.cells);
  slot.cells = nullptr;
}

}  // namespace

void open_window() {
  WindowSlot* slot = current_slot();
  if (!slot) return;
  WindowSlot& s = *slot;
  console::get_cursor_pos(s.cursor_row, s.cursor_col);
  // Without memory the window still opens; it just has nothing to put back.
  s.cells = static_cast<console::ScreenCell*>(
      console::heap_alloc_zeroed(cell_count(s) * sizeof(console::ScreenCell)));
  console::save_rect(s.row, s.col, s.height, s.width, s.cells);
  console::clear_rect(s.row, s.col, s.height, s.width);
  console::draw_frame(s.row, s.col, s.height, s.width);
}

void close_window() {
  WindowSlot* slot = current_slot();
  if (!slot) return;
  WindowSlot& s = *slot;
  console::restore_rect(s.row, s.col, s.height, s.width, s.cells);
  // The slot no longer owns the cells, so nothing can restore them twice.
  release_cells(s);
  console::set_cursor_pos(s.cursor_row, s.cursor_col);
}

void clear_interior() {
  WindowSlot* slot = current_slot();
  if (!slot) return;
  const WindowSlot& s = *slot;
  console::clear_rect(static_cast<std::int16_t>(s.row + 1), static_cast<std::int16_t>(s.col + 1),
                      static_cast<std::int16_t>(s.height - 2),
                      static_cast<std::int16_t>(s.width - 2));
}

void reset_window_stack() {
  // Cells of a window left open (a test that stopped midway) go back to the
  // heap rather than being lost.
  for (WindowSlot& slot : window_stack.slots) release_cells(slot);
  window_stack = {};
  win_depth = 0;
}

}  // namespace ui
