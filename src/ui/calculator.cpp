// The life of the program: the title, the calculator window over it, the key
// loop until the user quits, and the screen, cursor and keyboard given back.
#include "ui/calculator.h"

#include <cstdint>

#include "console/bios_text.h"
#include "console/direct_screen.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/runtime.h"
#include "core/register_file.h"
#include "ui/key_loop.h"
#include "ui/panel.h"
#include "ui/panel_layout.h"
#include "ui/program_activity.h"
#include "ui/title.h"
#include "ui/window.h"

namespace ui {

namespace {

constexpr char product_title[] = "C A L B R I X";
constexpr char author_credit[] = "ODAN  MERTVAL";

using namespace layout;

constexpr int exit_cursor_row = 18;  // below the title's picture
constexpr int exit_cursor_col = 0;

}  // namespace

int start_program(pc::Machine& machine) {
  const auto attached = console::attach_machine(machine);
  reset_program_state();
  return main();
}

int main() {
  play_title(product_title, author_credit);
  for (int r = 1; r <= 3; ++r) core::format_register(r);

  win_depth = 0;
  WindowSlot& window = window_stack.slots[win_depth];
  window.row = window_row;
  window.col = window_col;
  window.height = window_height;
  window.width = window_width;
  open_window();

  // The text window is the inside of the frame, so that a text position is
  // a panel cell: the key loop and number entry place the cursor with it.
  console::set_text_window(window.row + 2, window.col + 2, window.row + window.height - 1,
                           window.col + window.width - 1);
  console::origin_row = window.row;
  console::origin_col = window.col;
  console::video_segment = console::get_video_segment();
  console::group_size = no_groups;
  clear_interior();
  console::set_cursor_shape(hidden_cursor_start, cursor_end);
  draw_panel();

  // When input ends for good (the key script is used up, the terminal is
  // gone), the keyboard wait the program is in throws InputEnded. It is
  // caught here, whichever wait it came from (key loop, help page, number
  // entry, key-code capture), so that the shutdown below still gives the
  // screen, the cursor and the keyboard back as after the quit key.
  try {
    while (key_loop() != -1) {
    }
  } catch (const console::InputEnded&) {
  }

  close_window();
  --win_depth;
  console::set_cursor_pos(exit_cursor_row, exit_cursor_col);
  console::set_cursor_shape(0, 0);
  // The quit key and all type-ahead stay out of the command line. After the
  // end of input the flush simply finds nothing.
  console::flush_keys();
  return 0;
}

// Heap blocks still held (the title's blank texts, the cells of a window
// left open) go back to the heap; no Machine need be attached for it.
void reset_program_state() {
  core::reset_register_file();
  console::reset_direct_screen();
  console::reset_runtime();
  reset_window_stack();
  reset_title();
  reset_program_activity();
}

}  // namespace ui
