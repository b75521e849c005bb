#include "console/runtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console_fixture.h"

namespace {

using RuntimeTest = console_test::ConsoleTest;

TEST_F(RuntimeTest, ReadFarDwordTakesTwoWordsOfOneSegment) {
  machine.write_word(0x1234, 0x0010, 0x5678);
  machine.write_word(0x1234, 0x0012, 0x9ABC);
  EXPECT_EQ(console::read_far_dword(0x1234, 0x0010), 0x9ABC5678u);

  // At the end of a segment the high word comes from its offset 0, not from
  // the next 64 KiB of memory.
  machine.write_word(0x2000, 0xFFFE, 0x1111);
  machine.write_word(0x2000, 0x0000, 0x2222);
  machine.write_word(0x3000, 0x0000, 0x3333);
  EXPECT_EQ(console::read_far_dword(0x2000, 0xFFFE), 0x22221111u);

  // The same bytes through another segment:offset pair; above 1 MiB memory wraps.
  EXPECT_EQ(console::read_far_dword(0x1235, 0x0000), 0x9ABC5678u);
  machine.write_word(0x0000, 0x0000, 0xBEEF);
  machine.write_word(0x0000, 0x0002, 0xDEAD);
  EXPECT_EQ(console::read_far_dword(0xFFFF, 0x0010), 0xDEADBEEFu);
}

TEST_F(RuntimeTest, ReadFarDwordWritesNothing) {
  const std::vector<std::uint8_t> before(machine.memory().begin(), machine.memory().end());
  console::read_far_dword(0xB800, 0x0000);
  console::read_far_dword(0x0040, 0x001A);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), machine.memory().begin()));
}

TEST_F(RuntimeTest, HeapGivesZeroFilledBlocksOrNull) {
  auto* block = static_cast<unsigned char*>(console::heap_alloc_zeroed(13 * 45 * 2));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 13 * 45 * 2; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(console::live_allocations(), 1);

  // A failure asked for stands for as many allocations as asked, then the
  // heap gives again.
  console::fail_next_allocations(2);
  EXPECT_EQ(console::heap_alloc_zeroed(16), nullptr);
  EXPECT_EQ(console::heap_alloc_zeroed(16), nullptr);
  void* third = console::heap_alloc_zeroed(16);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(console::live_allocations(), 2);
  console::heap_release(block);
  console::heap_release(third);
  console::heap_release(nullptr);
  EXPECT_EQ(console::live_allocations(), 0);
}

// Setting the window puts the cursor at its 1,1; positions are clamped into
// it, and go to the BIOS's cursor of the page on display.
TEST_F(RuntimeTest, TextWindowPlacesTheCursorInsideIt) {
  console::set_text_window(2, 36, 12, 78);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_col(), 35);
  EXPECT_EQ(console::text_window().first_row, 2);
  EXPECT_EQ(console::text_window().last_col, 78);
  const struct {
    int row, col, screen_row, screen_col;
  } cases[] = {{11, 3, 11, 37}, {11, 5, 11, 39}, {0, -3, 1, 35}, {40, 99, 11, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    console::set_text_position(c.row, c.col);
    EXPECT_EQ(cursor_row(), c.screen_row);
    EXPECT_EQ(cursor_col(), c.screen_col);
  }

  machine.select_active_page(2);
  console::set_text_position(3, 4);
  EXPECT_EQ(machine.cursor().row, 3);
  EXPECT_EQ(machine.cursor().col, 38);
  EXPECT_EQ(cursor_row(), 11);  // page 0's cursor stays

  // A window outside the screen is clamped into it.
  console::set_text_window(-5, 70, 40, 200);
  EXPECT_EQ(console::text_window().first_row, 1);
  EXPECT_EQ(console::text_window().last_row, 25);
  EXPECT_EQ(console::text_window().last_col, 80);

  console::reset_runtime();
  EXPECT_EQ(console::text_window().first_row, 1);
  EXPECT_EQ(console::text_window().first_col, 1);
  EXPECT_EQ(console::text_window().last_row, 25);
  EXPECT_EQ(console::text_window().last_col, 80);
}

}  // namespace
