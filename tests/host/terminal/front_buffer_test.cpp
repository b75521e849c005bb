// The one model of what the terminal shows: which cells of a page differ
// from it, and what forgetting a screen, a row or a cell makes of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/terminal/front_buffer.h"

namespace {

using host::FrontBuffer;
using host::ScreenCell;

class FrontBufferTest : public testing::Test {
 protected:
  FrontBufferTest() {
    for (std::size_t i = 0; i < page.size(); i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
  }
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    page[static_cast<std::size_t>(row * 160 + col * 2)] = ch;
    page[static_cast<std::size_t>(row * 160 + col * 2 + 1)] = attr;
  }
  // The changes, then each shown, as the encoder shows them.
  std::vector<ScreenCell> send(int rows = 25, int cols = 80) {
    const std::vector<ScreenCell> changes = shown.changes(page, rows, cols);
    for (const ScreenCell& c : changes) shown.show(c);
    return changes;
  }

  std::array<std::uint8_t, 4000> page{};
  FrontBuffer shown;
};

TEST_F(FrontBufferTest, AtFirstEveryVisibleCellIsAChangeThenNone) {
  EXPECT_EQ(send().size(), 2000u);
  EXPECT_TRUE(send().empty());
  EXPECT_EQ(shown.at(24, 79), (ScreenCell{24, 79, ' ', 0x07}));
}

TEST_F(FrontBufferTest, OnlyChangedCellsRowByRow) {
  send();
  put(12, 40, 'x', 0x07);
  put(3, 79, ' ', 0x70);  // an attribute alone is a change too
  put(3, 0, ' ', 0x07);   // written again as it was: no change
  EXPECT_EQ(send(), (std::vector<ScreenCell>{{3, 79, ' ', 0x70}, {12, 40, 'x', 0x07}}));
}

TEST_F(FrontBufferTest, OnlyTheVisibleAreaIsCompared) {
  const std::vector<ScreenCell> changes = send(24, 79);
  EXPECT_EQ(changes.size(), 24u * 79u);
  for (const ScreenCell& c : changes) {
    EXPECT_LT(c.row, 24);
    EXPECT_LT(c.col, 79);
  }
  EXPECT_EQ(shown.at(24, 0), std::nullopt);
  EXPECT_EQ(send(25, 80).size(), 2000u - 24u * 79u) << "cells coming into view were never shown";
}

// A page cell equal to what a lost cell showed before is a change still:
// the terminal's copy of it is gone.
TEST_F(FrontBufferTest, WhatIsForgottenIsSentAgainAndNothingElse) {
  send();
  shown.forget_row(7);
  shown.forget_cell(20, 5);
  const std::vector<ScreenCell> changes = send();
  ASSERT_EQ(changes.size(), 81u);
  for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(changes[i], (ScreenCell{7, int(i), ' ', 0x07}));
  EXPECT_EQ(changes[80], (ScreenCell{20, 5, ' ', 0x07}));
  shown.forget();
  EXPECT_EQ(send().size(), 2000u);
  EXPECT_TRUE(send().empty());
}

// A row the terminal shows whole is compared four cells at a time: every
// cell of a group that differs is found, in the last group of a narrower
// screen too, and a cell written back as it was is none.
TEST_F(FrontBufferTest, EveryChangedCellOfAKnownRowIsFound) {
  send();
  for (int col : {0, 1, 2, 3, 5, 39, 40, 76, 77, 78, 79}) put(9, col, 'a', 0x1E);
  std::vector<ScreenCell> expected;
  for (int col : {0, 1, 2, 3, 5, 39, 40, 76, 77, 78}) expected.push_back({9, col, 'a', 0x1E});
  EXPECT_EQ(send(25, 79), expected) << "the last column is out of view";
  put(9, 5, ' ', 0x07);
  put(9, 6, ' ', 0x70);
  EXPECT_EQ(send(25, 79), (std::vector<ScreenCell>{{9, 5, ' ', 0x07}, {9, 6, ' ', 0x70}}));
}

TEST_F(FrontBufferTest, ARowPutBackIsAsItWas) {
  send();
  shown.forget_cell(4, 10);
  const FrontBuffer::Row before = shown.row(4);
  shown.show({4, 10, 'x', 0x07});
  shown.show({4, 11, 'y', 0x07});
  shown.restore(4, before);
  EXPECT_EQ(shown.at(4, 10), std::nullopt);
  EXPECT_EQ(shown.at(4, 11), (ScreenCell{4, 11, ' ', 0x07}));
  EXPECT_EQ(send(), (std::vector<ScreenCell>{{4, 10, ' ', 0x07}}));
}

TEST_F(FrontBufferTest, PlacesOutsideThePcsScreenAreNeverShown) {
  // 256 + 4 and 256 + 10 would be row 4 and column 10 if a place wrapped
  // around in the cell's bytes.
  for (const ScreenCell& c :
       {ScreenCell{25, 0, 'x', 7}, ScreenCell{0, 80, 'x', 7}, ScreenCell{-1, 0, 'x', 7},
        ScreenCell{0, -1, 'x', 7}, ScreenCell{260, 10, 'x', 7}, ScreenCell{4, 266, 'x', 7},
        ScreenCell{-252, 10, 'x', 7}}) {
    shown.show(c);
    EXPECT_EQ(shown.at(c.row, c.col), std::nullopt);
  }
  EXPECT_EQ(shown.at(4, 10), std::nullopt);
  shown.forget_row(25);
  shown.forget_row(-1);
  EXPECT_EQ(send().size(), 2000u);
}

}  // namespace
