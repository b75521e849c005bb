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

}  // namespace
