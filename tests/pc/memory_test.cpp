#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

TEST(Memory, SegmentOffsetWrapsAtOneMebibyte) {
  pc::Machine m;
  EXPECT_EQ(pc::Machine::linear(0xB800, 0x0010), 0xB8010u);
  EXPECT_EQ(pc::Machine::linear(0xFFFF, 0x0010), 0x00000u);  // FFFF0h + 10h wraps to 0
  m.write_byte(0xFFFF, 0x0015, 0x5A);
  EXPECT_EQ(m.read_byte(0x0000, 0x0005), 0x5A);
  // The same linear byte through two segment:offset pairs.
  m.write_byte(0x1234, 0x0005, 0xA5);
  EXPECT_EQ(m.read_byte(0x1000, 0x2345), 0xA5);
}

TEST(Memory, WordsAreLittleEndianAndWrapWithinTheSegment) {
  pc::Machine m;
  m.write_word(0x2000, 0x0100, 0xBEEF);
  EXPECT_EQ(m.read_byte(0x2000, 0x0100), 0xEF);
  EXPECT_EQ(m.read_byte(0x2000, 0x0101), 0xBE);
  // A word at offset FFFFh takes its high byte from offset 0 of the segment.
  m.write_word(0x3000, 0xFFFF, 0x1234);
  EXPECT_EQ(m.read_byte(0x3000, 0xFFFF), 0x34);
  EXPECT_EQ(m.read_byte(0x3000, 0x0000), 0x12);
  EXPECT_EQ(m.read_word(0x3000, 0xFFFF), 0x1234);
}

TEST(Heap, ZeroFilledBlocksAndAFailureSwitch) {
  pc::Machine m;
  auto* block = static_cast<unsigned char*>(m.allocate_zeroed(1170));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 1170; ++i) ASSERT_EQ(block[i], 0);
  EXPECT_EQ(m.live_allocations(), 1);
  m.fail_next_allocations(2);
  EXPECT_EQ(m.allocate_zeroed(16), nullptr);
  EXPECT_EQ(m.allocate_zeroed(16), nullptr);
  void* third = m.allocate_zeroed(16);
  EXPECT_NE(third, nullptr);
  m.release(block);
  m.release(third);
  m.release(nullptr);
  EXPECT_EQ(m.live_allocations(), 0);
}

}  // namespace
