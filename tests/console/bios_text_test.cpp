/*
 * Exercises the BIOS text layer against a simulated PC: each test puts the machine into a known
 * state, calls the console functions, then reads video cells, BIOS data words or the heap count
 * back. State is seeded with values that a correct call must either replace or leave alone, so a
 * call that does nothing, or too much, shows up. Cursor tests come first, then character and text
 * output, frames checked cell by cell against a marker, and fill texts with working and failing
 * allocation.
 */
#include "console/bios_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/runtime.h"
#include "console_fixture.h"

namespace {

using console_test::color_page0;
using console_test::color_page1;
using console_test::ConsoleTest;
using console_test::mono_page;

using BiosTextTest = ConsoleTest;

// A video cell keeps its character in the low byte and its attribute in the high byte: 0x1EDB is
// character 0xDB in attribute 0x1E.
std::uint8_t ch(std::uint16_t cell) {
  return cell & 0xFF;
}
std::uint8_t attr(std::uint16_t cell) {
  return cell >> 8;
}

// --- cursor ----------------------------------------------------------------

struct ShapeCase {
  std::uint8_t mode;
  int start, end;
  int expected_start, expected_end;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing parameter with it
// instead of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << "mode " << int{c.mode} << ", shape " << c.start << "," << c.end;
}

class CursorShapeTest : public ConsoleTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorShapeTest, SetsTheShapeOrTheAdapterDefault) {
  const ShapeCase& c = GetParam();
  machine.select_mode(c.mode);
  // The seed 0x2020 matches no expected shape, so a call that leaves the word untouched fails. The
  // start line is in the high byte, the end line in the low one.
  machine.write_word(pc::bda::segment, pc::bda::cursor_shape, 0x2020);
  console::set_cursor_shape(c.start, c.end);
  const std::uint16_t shape = machine.read_word(pc::bda::segment, pc::bda::cursor_shape);
  EXPECT_EQ(shape >> 8, c.expected_start);
  EXPECT_EQ(shape & 0xFF, c.expected_end);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CursorShapeTest,
                         ::testing::Values(ShapeCase{3, 0, 0, 6, 7}, ShapeCase{7, 0, 0, 12, 13},
                                           ShapeCase{3, 0, 13, 0, 13}, ShapeCase{7, 0, 13, 0, 13},
                                           ShapeCase{3, 44, 13, 44, 13},
                                           ShapeCase{7, 44, 13, 44, 13}));

TEST_F(BiosTextTest, DefaultShapeOnAnotherColourPage) {
  machine.select_active_page(2);
  console::set_cursor_shape(0, 0);
  EXPECT_EQ(machine.read_word(pc::bda::segment, pc::bda::cursor_shape), 0x0607);
}

TEST_F(BiosTextTest, CursorPositionIsThatOfPageZero) {
  machine.select_active_page(1);
  // Page 1 is active and holds row 2, column 3; a call that followed the active page would
  // overwrite this word.
  machine.write_word(pc::bda::segment, pc::bda::cursor_pos_of(1), 0x0203);  // page 1
  console::set_cursor_pos(12, 45);
  EXPECT_EQ(cursor_row(), 12);
  EXPECT_EQ(cursor_col(), 45);
  EXPECT_EQ(machine.read_word(pc::bda::segment, pc::bda::cursor_pos_of(1)), 0x0203);

  std::int16_t row = -1, col = -1;
  console::get_cursor_pos(row, col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 45);

  // Moving away first proves that the values read can restore the position, which is how a closing
  // window uses them.
  console::set_cursor_pos(0, 0);
  console::set_cursor_pos(row, col);
  EXPECT_EQ(cursor_row(), 12);
  EXPECT_EQ(cursor_col(), 45);
}

TEST_F(BiosTextTest, PositionsAboveTheFirstRowsReadBackWithoutSign) {
  console::set_cursor_pos(24, 79);
  std::int16_t row = 0, col = 0;
  console::get_cursor_pos(row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 79);
  // Row 0xFF and column 0xFE are written directly into the BIOS data. Sign extension while
  // widening to 16 bits would return -1 and -2 instead of 255 and 254.
  machine.write_word(pc::bda::segment, pc::bda::cursor_pos, 0xFFFE);
  console::get_cursor_pos(row, col);
  EXPECT_EQ(row, 0xFF);
  EXPECT_EQ(col, 0xFE);
}

// --- characters and texts ----------------------------------------------------

TEST_F(BiosTextTest, WriteCharAttrRepeatsOnPageZeroAndLeavesTheCursor) {
  machine.select_active_page(1);
  console::set_cursor_pos(3, 10);
  console::write_char_attr(0xDB, 0x1E, 3);
  // A count of 3 from column 10 fills columns 10 to 12. Column 13 must stay blank, and so must the
  // same place on page 1, although that page is active.
  for (int col = 10; col < 13; ++col) EXPECT_EQ(cell(color_page0, 3, col), 0x1EDB);
  EXPECT_EQ(cell(color_page0, 3, 13), console::blank_cell);
  EXPECT_EQ(cell(color_page1, 3, 10), console::blank_cell);
  EXPECT_EQ(cursor_col(), 10);
}

TEST_F(BiosTextTest, WriteTextAtPlacesEachCharacterAndEndsOnTheLast) {
  console::write_text_at("HELLO", 0x04, 3, 10);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ch(cell(color_page0, 3, 10 + i)), "HELLO"[i]);
    EXPECT_EQ(attr(cell(color_page0, 3, 10 + i)), 0x04);
  }
  EXPECT_EQ(cell(color_page0, 3, 9), console::blank_cell);
  EXPECT_EQ(cell(color_page0, 3, 15), console::blank_cell);
  // The cursor rests on the last character, not after it: 10 + 5 - 1 = 14.
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(cursor_col(), 14);

  // An empty text does not even move the cursor to its target, so the position left by the
  // previous text remains.
  console::write_text_at("", 0x04, 20, 20);
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(cursor_col(), 14);

  // 0xDB is negative where char is signed, and widening it carelessly would spill into the
  // attribute byte. 0x01 must be stored as a glyph.
  console::write_text_at("\xDB\x01", 0x07, 4, 0);
  EXPECT_EQ(cell(color_page0, 4, 0), 0x07DB);
  EXPECT_EQ(cell(color_page0, 4, 1), 0x0701);
}

TEST_F(BiosTextTest, ResetScreenClearsInTheCurrentMode) {
  for (std::uint8_t mode : {3, 7}) {
    SCOPED_TRACE(int{mode});
    machine.select_mode(mode);
    const std::uint16_t page = mode == 7 ? mono_page : color_page0;
    // The cell and the cursor are disturbed first, since a reset of an already clear screen would
    // prove nothing.
    set_cell(page, 5, 5, 0x1F41);
    console::set_cursor_pos(10, 10);
    console::reset_screen();
    EXPECT_EQ(machine.video_mode(), mode);
    EXPECT_EQ(cell(page, 5, 5), console::blank_cell);
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(cursor_col(), 0);
  }
}

// --- frames ----------------------------------------------------------------

class FrameTest : public ConsoleTest {
 protected:
  // Checks every cell of the frame (row, col, height, width) and that the
  // cells inside and around it still hold the marker.
  void expect_frame(int top, int left, int height, int width) {
    // The scan goes one cell beyond the frame on each side and skips what falls off the screen.
    // For the calculator window, rows 0-12 and columns 34-78, row -1 is skipped while column 79 is
    // still checked.
    const int bottom = top + height - 1, right = left + width - 1;
    for (int row = top - 1; row <= bottom + 1; ++row) {
      for (int col = left - 1; col <= right + 1; ++col) {
        if (row < 0 || col < 0 || row > 24 || col > 79) continue;
        SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
        const bool on_row_edge = row == top || row == bottom;
        const bool on_col_edge = col == left || col == right;
        const bool inside_rows = row >= top && row <= bottom;
        const bool inside_cols = col >= left && col <= right;
        // Zero means that the cell is not part of the frame and must still hold the marker.
        std::uint8_t expected = 0;
        if (inside_rows && inside_cols) {
          // Corners are tested before edges because a corner also lies on a row edge and would
          // otherwise be expected as 0xCD.
          if (row == top && col == left)
            expected = 0xC9;
          else if (row == top && col == right)
            expected = 0xBB;
          else if (row == bottom && col == left)
            expected = 0xC8;
          else if (row == bottom && col == right)
            expected = 0xBC;
          else if (on_row_edge)
            expected = 0xCD;
          else if (on_col_edge)
            expected = 0xBA;
        }
        if (expected) {
          EXPECT_EQ(cell(color_page0, row, col), 0x0A00 | expected);
        } else {
          EXPECT_EQ(cell(color_page0, row, col), marker);
        }
      }
    }
  }
  void fill_with_marker() {
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) set_cell(color_page0, row, col, marker);
    }
  }
  // Its attribute 0x17 differs from the frame's 0x0A, so a cell the frame has drawn cannot pass
  // for an untouched one.
  static constexpr std::uint16_t marker = 0x172E;
};

// The calculator window, and a frame of two rows without side rows.
TEST_F(FrameTest, EdgesCornersAndTheCursorInside) {
  const struct { int row, col, height, width; } frames[] = {{0, 34, 13, 45}, {5, 10, 2, 6}};
  for (const auto& f : frames) {
    SCOPED_TRACE("frame at " + std::to_string(f.row) + "," + std::to_string(f.col));
    fill_with_marker();
    console::draw_frame(f.row, f.col, f.height, f.width);
    expect_frame(f.row, f.col, f.height, f.width);
    // The cursor goes one row down and one column right of the corner even without an interior:
    // for the two-row frame that is row 6, column 11, on the bottom edge.
    EXPECT_EQ(cursor_row(), f.row + 1);
    EXPECT_EQ(cursor_col(), f.col + 1);
  }
}

// No caller draws one; the edges must not run on across the screen.
TEST_F(FrameTest, WidthOneWritesOnlyItsColumn) {
  fill_with_marker();
  console::draw_frame(5, 10, 3, 1);
  EXPECT_EQ(cell(color_page0, 5, 11), marker);
  EXPECT_EQ(cell(color_page0, 7, 11), marker);
  // A bottom edge running past column 79 of row 7 would continue here, at the start of row 8.
  EXPECT_EQ(cell(color_page0, 8, 0), marker);
  EXPECT_EQ(attr(cell(color_page0, 6, 10)), 0x0A);
}

// --- fill texts ------------------------------------------------------------

TEST_F(BiosTextTest, FillStringComesFromTheHeap) {
  // Zero and negative counts still give an allocated, empty text, so the live count is 1 for them
  // too and the caller releases it as usual.
  const struct {
    int ch, count;
    std::string expected;
  } cases[] = {{0x20, 13, std::string(13, ' ')},
               {'=', 1, "="},
               {0x20, 0, ""},
               {0x20, -3, ""},
               {0xCD, 74, std::string(74, '\xCD')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    char* text = console::make_fill_string(c.ch, c.count);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.expected);
    EXPECT_EQ(console::live_allocations(), 1);
    console::heap_release(text);
    EXPECT_EQ(console::live_allocations(), 0);
  }
}

TEST_F(BiosTextTest, FillStringSurvivesAnEmptyHeap) {
  // Both texts are made before either is compared, so the second must not overwrite the first even
  // though neither comes from the heap.
  console::fail_next_allocations(2);
  char* title = console::make_fill_string(0x20, 13);
  char* credit = console::make_fill_string('-', 20);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(std::string(title), std::string(13, ' '));
  EXPECT_EQ(std::string(credit), std::string(20, '-'));
  EXPECT_EQ(console::live_allocations(), 0);
  // A caller that gives it back does no harm.
  console::heap_release(title);
  console::heap_release(credit);
  EXPECT_EQ(console::live_allocations(), 0);

  // Without heap memory the length is capped at 80: 74 characters come back whole, while a request
  // for 200 is cut.
  console::fail_next_allocations(1);
  char* longest = console::make_fill_string('#', 74);
  EXPECT_EQ(std::strlen(longest), 74u);
  console::fail_next_allocations(1);
  char* too_long = console::make_fill_string('#', 200);
  EXPECT_EQ(std::strlen(too_long), 80u);
}

}  // namespace
