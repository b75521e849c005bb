// The pop-up window stack and the text window through which the cursor is
// placed on the panel.
#pragma once

#include <cstdint>

#include "console/direct_screen.h"

namespace ui {

struct WindowSlot {
  console::ScreenCell* cells;  // the covered cells, or null
  std::int16_t row, col, height, width;
  std::int16_t cursor_row, cursor_col;  // cursor of page 0 at opening
};

struct WindowStack {
  WindowSlot slots[5];
};

extern WindowStack window_stack;
extern std::int16_t win_depth;  // the slot the window operations act on

void open_window();
void close_window();
void clear_interior();

void reset_window_stack();

}  // namespace ui
