// The pop-up window: what open_window saves, blanks and frames, what
// close_window gives back, clear_interior, and a window without memory.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/bios_text.h"
#include "console/runtime.h"
#include "pc/bios_data_area.h"
#include "program_fixture.h"

namespace {

using ui_test::ProgramFixture;

// The depth is the index of the slot in window_stack.slots. The row and col give the top left
// corner, and height and width include the frame, so the last row is row + height - 1.
struct WindowCase {
  const char* name;
  pc::Adapter adapter;
  std::int16_t depth, row, col, height, width;
};

class Window : public ProgramFixture, public ::testing::WithParamInterface<WindowCase> {
 protected:
  pc::Adapter adapter() const override { return GetParam().adapter; }

  // The base SetUp has to run first, because the fill below writes through machine. The snapshot
  // is taken last, so it holds the finished pattern.
  void SetUp() override {
    ProgramFixture::SetUp();
    segment = adapter() == pc::Adapter::mono ? 0xB000 : 0xB800;
    // Every cell different, in characters and attributes.
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        // The character repeats every 26 cells and the attribute every 110, and on an 80 x 25
        // screen no two cells share both. Row 1, column 0 gives 'c' with 0x14, stored as 0x1463.
        // Attributes run from 0x11 to 0x7E, so a pattern cell can't pass for the frame's 0x0A or a
        // blank's 0x07.
        const auto ch = static_cast<std::uint16_t>('a' + (row * 80 + col) % 26);
        const auto attr = static_cast<std::uint16_t>(0x11 + (row * 3 + col) % 0x6E);
        machine->write_word(segment, offset(row, col), static_cast<std::uint16_t>(ch | attr << 8));
      }
    }
    // This position lies outside every rectangle in the suite, so a restored cursor can't be
    // confused with the one an open window leaves.
    console::set_cursor_pos(20, 5);
    before = ui_test::whole_screen(*machine);
  }

  static std::uint16_t offset(int row, int col) {
    return static_cast<std::uint16_t>(row * 160 + col * 2);
  }
  std::uint16_t cell(int row, int col) const {
    return machine->read_word(segment, offset(row, col));
  }
  // Rebuilds the word from the snapshot's bytes, character in the low byte and attribute in the
  // high one, to compare directly with cell().
  std::uint16_t cell_before(int row, int col) const {
    const std::size_t at = offset(row, col);
    return static_cast<std::uint16_t>(before[at] | before[at + 1] << 8);
  }

  // open_window takes no arguments, so the depth and the slot's rectangle must be set before the
  // call. The returned reference points into the global stack and still shows the slot's state
  // after closing.
  ui::WindowSlot& open(const WindowCase& c) {
    ui::win_depth = c.depth;
    ui::WindowSlot& slot = ui::window_stack.slots[c.depth];
    slot.row = c.row;
    slot.col = c.col;
    slot.height = c.height;
    slot.width = c.width;
    ui::open_window();
    return slot;
  }

  // The frame in 0Ah on the border, blank cells inside, nothing else changed.
  void expect_framed_window(const WindowCase& c) {
    const int bottom = c.row + c.height - 1, right = c.col + c.width - 1;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const bool inside_rect = row >= c.row && row <= bottom && col >= c.col && col <= right;
        std::uint16_t expected = cell_before(row, col);
        if (inside_rect) {
          const bool top = row == c.row, low = row == bottom;
          const bool left = col == c.col, rt = col == right;
          int ch = 0;
          if (top || low) {
            // Corners are decided before the horizontal edge, since a corner cell is on both a row
            // and a column border.
            ch = left ? (top ? 0xC9 : 0xC8) : rt ? (top ? 0xBB : 0xBC) : 0xCD;
          } else if (left || rt) {
            ch = 0xBA;
          }
          // ch stays 0 only strictly inside the border; a window two rows high has no such cell.
          expected = ch ? static_cast<std::uint16_t>(0x0A00 | ch) : 0x0720;
        }
        // A failed ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(cell(row, col), expected) << row << "," << col;
      }
    }
  }

  std::uint16_t segment = 0;
  std::vector<std::uint8_t> before;
};

TEST_P(Window, OpensFramedOverSavedCellsAndClosesBackExactly) {
  const WindowCase& c = GetParam();
  ui::WindowSlot& slot = open(c);

  EXPECT_EQ(ui::win_depth, c.depth);
  EXPECT_EQ(slot.cursor_row, 20);
  EXPECT_EQ(slot.cursor_col, 5);
  ASSERT_NE(slot.cells, nullptr);
  for (int r = 0; r < c.height; ++r) {
    for (int k = 0; k < c.width; ++k) {
      // Saved rows are packed at the window's width, not the screen's. In slot_2, r = 1 and k = 2
      // read cells[8], which came from screen row 6, column 12.
      ASSERT_EQ(slot.cells[r * c.width + k], cell_before(c.row + r, c.col + k)) << r << "," << k;
    }
  }
  expect_framed_window(c);
  EXPECT_EQ(machine->cursor().row, c.row + 1);
  EXPECT_EQ(machine->cursor().col, c.col + 1);
  for (int s = 0; s < 5; ++s) {
    if (s != c.depth) {
      EXPECT_EQ(ui::window_stack.slots[s].cells, nullptr) << s;
    }
  }

  ui::close_window();

  EXPECT_EQ(ui_test::whole_screen(*machine), before);
  EXPECT_EQ(machine->cursor().row, 20);
  EXPECT_EQ(machine->cursor().col, 5);
  EXPECT_EQ(slot.cells, nullptr);
  EXPECT_EQ(console::live_allocations(), 0);
  // Closing leaves win_depth alone, so moving between depths is up to the caller.
  EXPECT_EQ(ui::win_depth, c.depth);
}

// The inside becomes blank; the frame and everything outside stay.
TEST_P(Window, ClearInteriorKeepsTheFrame) {
  const WindowCase& c = GetParam();
  open(c);
  for (int row = c.row + 1; row < c.row + c.height - 1; ++row) {
    for (int col = c.col + 1; col < c.col + c.width - 1; ++col) {
      // Fills the inside with a visible 'x' so that clearing has something to remove. With two
      // rows the loop does nothing, and the test then checks that clear_interior spares the frame.
      machine->write_word(segment, offset(row, col), 0x1F78);
    }
  }
  ui::clear_interior();
  expect_framed_window(c);
  ui::close_window();
  EXPECT_EQ(ui_test::whole_screen(*machine), before);
}

// Without memory the window still opens framed and blank; closing puts
// nothing back but still returns the cursor.
TEST_P(Window, WithoutMemoryForItsCells) {
  const WindowCase& c = GetParam();
  // Must be armed before open(), which makes the allocation that is to fail.
  console::fail_next_allocations(1);
  ui::WindowSlot& slot = open(c);
  EXPECT_EQ(slot.cells, nullptr);
  expect_framed_window(c);

  ui::close_window();

  expect_framed_window(c);
  EXPECT_EQ(machine->cursor().row, 20);
  EXPECT_EQ(machine->cursor().col, 5);
  EXPECT_EQ(console::live_allocations(), 0);
}

// Slot 0 is tried on both adapters, slot 4 is the last of the five, and its height of 2 leaves no
// interior.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, Window,
    ::testing::Values(WindowCase{"calculator_colour", pc::Adapter::color, 0, 0, 34, 13, 45},
                      WindowCase{"calculator_mono", pc::Adapter::mono, 0, 0, 34, 13, 45},
                      WindowCase{"slot_2", pc::Adapter::color, 2, 5, 10, 4, 6},
                      WindowCase{"two_rows_slot_4", pc::Adapter::color, 4, 20, 60, 2, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Cells of a window left open go back to the heap with the reset.
TEST_F(ProgramFixture, ResetReleasesTheCellsOfAnOpenWindow) {
  ui::win_depth = 1;
  ui::window_stack.slots[1] = {nullptr, 3, 3, 5, 5, 0, 0};
  ui::open_window();
  ASSERT_EQ(console::live_allocations(), 1);

  // close_window is never called here, so the reset alone has to free the cells, and it clears the
  // rectangle as well.
  ui::reset_window_stack();

  EXPECT_EQ(console::live_allocations(), 0);
  EXPECT_EQ(ui::win_depth, 0);
  EXPECT_EQ(ui::window_stack.slots[1].cells, nullptr);
  EXPECT_EQ(ui::window_stack.slots[1].height, 0);
}

}  // namespace
