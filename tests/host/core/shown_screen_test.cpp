// What a display shows: the smallest rectangle of cells that changed, the
// cells whose blink turned, the cursor.
#include "host/core/shown_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using host::CellRect;
using host::ShownScreen;

constexpr int columns = 80;

// Holds 80 by 25 cells, each a character byte followed by its attribute byte, row after row. It
// starts as spaces in 07h, so only the cells a test puts stand out.
struct Page {
  std::array<std::uint8_t, 80 * 25 * 2> cells{};
  Page() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  // Row 3, column 40 is cell 280, bytes 560 and 561. Nothing checks the range: row must stay below
  // 25 and col below 80.
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr = 0x07) {
    cells[static_cast<std::size_t>(row * columns + col) * 2] = ch;
    cells[static_cast<std::size_t>(row * columns + col) * 2 + 1] = attr;
  }
};

TEST(ShownScreen, TheFirstUpdateAndOneAfterForgetChangeEverything) {
  ShownScreen shown;
  Page page;
  const pc::Machine::Cursor cursor{};
  // Both corners are inclusive: top, left, bottom, right. With nothing shown yet, even a blank
  // page counts as changed.
  EXPECT_EQ(shown.update(page.cells, cursor, true).cells, (CellRect{0, 0, 24, 79}));
  EXPECT_FALSE(shown.update(page.cells, cursor, true).any());
  shown.forget();
  const ShownScreen::Change again = shown.update(page.cells, cursor, true);
  EXPECT_EQ(again.cells, (CellRect{0, 0, 24, 79}));
  EXPECT_TRUE(again.cursor_changed);
}

TEST(ShownScreen, ChangedCellsGiveTheirSmallestRectangle) {
  ShownScreen shown;
  Page page;
  const pc::Machine::Cursor cursor{};
  // Uses up the first update, which would otherwise report the whole screen below.
  shown.update(page.cells, cursor, true);
  page.put(3, 40, 'A');
  page.put(7, 10, 'B', 0x1E);
  page.put(5, 70, ' ', 0x70);  // the same character in another colour
  const ShownScreen::Change change = shown.update(page.cells, cursor, true);
  // Rows 3, 7 and 5 span 3 to 7; columns 40, 10 and 70 span 10 to 70.
  EXPECT_EQ(change.cells, (CellRect{3, 10, 7, 70}));
  EXPECT_FALSE(change.cursor_changed);
}

TEST(ShownScreen, ATurnOfTheBlinkChangesOnlyBlinkingCells) {
  ShownScreen shown;
  Page page;
  page.put(12, 5, 'X', 0x87);
  const pc::Machine::Cursor cursor{};
  EXPECT_TRUE(ShownScreen::any_blinking(page.cells));
  shown.update(page.cells, cursor, true);
  // The page bytes are the same; only the blink phase, the last argument, turned.
  EXPECT_EQ(shown.update(page.cells, cursor, false).cells, (CellRect{12, 5, 12, 5}));
  EXPECT_FALSE(shown.update(page.cells, cursor, false).any());
}

TEST(ShownScreen, TheCursorChangesOnItsOwn) {
  ShownScreen shown;
  Page page;
  pc::Machine::Cursor cursor{};
  shown.update(page.cells, cursor, true);
  cursor.row = 4;
  const ShownScreen::Change moved = shown.update(page.cells, cursor, true);
  EXPECT_TRUE(moved.cursor_changed);
  EXPECT_TRUE(moved.cells.empty());
  // Flipped rather than set, so the check holds whatever the default is.
  cursor.visible = !cursor.visible;
  EXPECT_TRUE(shown.update(page.cells, cursor, true).cursor_changed);
}

}  // namespace
