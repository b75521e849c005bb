/*
 * Checks that FrameDiff reports, for each new copy of a text page, the cells that differ from the
 * frame before. The fixture keeps one page and one FrameDiff for the whole test, so the order of
 * its update calls matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/terminal/frame_diff.h"

namespace {

using host::FrameDiff;
using Change = FrameDiff::Change;

class FrameDiffTest : public testing::Test {
 protected:
  FrameDiffTest() {
    for (std::size_t i = 0; i < page.size(); i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
  }
  // A cell is two bytes, character then attribute, and a row is 160 bytes: (3, 79) is bytes 638
  // and 639.
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    page[static_cast<std::size_t>(row * 160 + col * 2)] = ch;
    page[static_cast<std::size_t>(row * 160 + col * 2 + 1)] = attr;
  }
  std::vector<Change> update(int rows = 25, int cols = 80) { return diff.update(page, rows, cols); }

  std::array<std::uint8_t, 4000> page{};
  FrameDiff diff;
};

TEST_F(FrameDiffTest, FirstFrameSendsEveryVisibleCellThenNothing) {
  EXPECT_EQ(update().size(), 2000u);
  EXPECT_TRUE(update().empty());
}

TEST_F(FrameDiffTest, OnlyChangedCellsRowByRow) {
  update();
  put(12, 40, 'x', 0x07);
  put(3, 79, ' ', 0x70);  // an attribute alone is a change too
  put(3, 0, ' ', 0x07);   // written again as it was: no change
  EXPECT_EQ(update(), (std::vector<Change>{{3, 79, ' ', 0x70}, {12, 40, 'x', 0x07}}));
}

TEST_F(FrameDiffTest, OnlyTheVisibleAreaIsSent) {
  // Row 24 and column 79 are the first ones outside 24 by 79.
  put(24, 0, 'z', 0x07);
  put(0, 79, 'z', 0x07);
  const std::vector<Change> changes = update(24, 79);
  EXPECT_EQ(changes.size(), 24u * 79u);
  for (const Change& c : changes) {
    EXPECT_LT(c.row, 24);
    EXPECT_LT(c.col, 79);
  }
}

TEST_F(FrameDiffTest, AResizeOrAnInvalidationSendsEverythingAgain) {
  // Makes 24 rows the known size, so that 25 must resend all 2000 cells, not just 80.
  update(24, 80);
  EXPECT_EQ(update(25, 80).size(), 2000u);
  diff.invalidate();
  EXPECT_EQ(update().size(), 2000u);
  EXPECT_TRUE(update().empty());
}

}  // namespace
