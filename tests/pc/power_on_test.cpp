// The PC as its BIOS leaves it at power-on: what a peek at the classic
// addresses finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

#include "pc/machine.h"

namespace {

// Builds the value low word first, as the PC stores it: at 0000:0040 the words F065h and F000h
// give F000F065h, a vector's segment above its offset. The second offset is cut to 16 bits, so a
// read at FFFEh takes its high word from offset 0 of the same segment. The high word is widened
// before the shift, since F000h shifted as a signed int would overflow.
std::uint32_t dword(const pc::Machine& m, std::uint16_t segment, std::uint16_t offset) {
  return m.read_word(segment, offset) |
         std::uint32_t{m.read_word(segment, static_cast<std::uint16_t>(offset + 2))} << 16;
}

std::string text(const pc::Machine& m, std::uint16_t segment, std::uint16_t offset, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += static_cast<char>(m.read_byte(segment, static_cast<std::uint16_t>(offset + i)));
  }
  return out;
}

// The value is a whole doubleword, so a case also pins the bytes after the one it names: 640 at
// 0040:0013 requires the word at 0040:0015 to be zero.
struct PeekCase {
  const char* what;
  pc::Adapter adapter;
  std::uint16_t segment, offset;
  std::uint32_t value;
};

void PrintTo(const PeekCase& c, std::ostream* os) {
  *os << c.what;
}

class PowerOnPeek : public testing::TestWithParam<PeekCase> {};

TEST_P(PowerOnPeek, FindsWhatAPcHasThere) {
  const PeekCase& c = GetParam();
  const pc::Machine m(c.adapter);
  EXPECT_EQ(dword(m, c.segment, c.offset), c.value) << std::hex << dword(m, c.segment, c.offset);
}

constexpr auto color = pc::Adapter::color;
constexpr auto mono = pc::Adapter::mono;

// Some cases overlap. The bytes from F000:FFF0 are EAh, 5Bh, E0h, 00h, F0h, a far jump with its
// offset before its segment; the read at FFF3h takes the segment's 00h and F0h, then 31h and 32h,
// the date's first digits. In both equipment cases the top byte 80h is the low byte of 640 (0280h)
// at 0040:0013.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PowerOnPeek,
    testing::Values(PeekCase{"reset jump to F000:E05B", color, 0xF000, 0xFFF0, 0x00E05BEA},
                    PeekCase{"the jump's segment and the date", color, 0xF000, 0xFFF3, 0x3231F000},
                    PeekCase{"int 10h vector", color, 0x0000, 0x0040, 0xF000F065},
                    PeekCase{"int 16h vector", color, 0x0000, 0x0058, 0xF000E82E},
                    PeekCase{"int 09h vector", color, 0x0000, 0x0024, 0xF000E987},
                    PeekCase{"an unused vector", color, 0x0000, 0x03FC, 0xF000FF53},
                    PeekCase{"memory size and the next word", color, 0x0040, 0x0013, 640},
                    PeekCase{"equipment word, colour", color, 0x0040, 0x0010, 0x80000020},
                    PeekCase{"equipment word, mono", mono, 0x0040, 0x0010, 0x80000030},
                    PeekCase{"keyboard flags", color, 0x0040, 0x0017, 0x1E000000},
                    PeekCase{"keyboard ring bounds", color, 0x0040, 0x0080, 0x003E001E},
                    PeekCase{"rows and character height, colour", color, 0x0040, 0x0084,
                             0x60001018},
                    PeekCase{"rows and character height, mono", mono, 0x0040, 0x0084, 0x62000E18},
                    PeekCase{"mode control and palette", color, 0x0040, 0x0064, 0x00302903}),
    [](const testing::TestParamInfo<PeekCase>& info) {
      // GoogleTest takes only letters, digits and underscores here, and the names must differ, so
      // the labels must stay distinct once stripped: "int 10h vector" becomes int10hvector.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

TEST(PowerOn, TheRomEndsWithDateAndModelAndSumsToZero) {
  const pc::Machine m;
  EXPECT_EQ(text(m, 0xF000, 0xFFF5, 8), "12/22/26");
  EXPECT_EQ(m.read_byte(0xF000, 0xFFFE), 0xFC);
  std::uint8_t sum = 0;
  // The counter is 32 bits wide because a 16-bit one would wrap from FFFFh to 0 and the loop would
  // never end. The sum is kept modulo 256.
  for (std::uint32_t offset = 0; offset <= 0xFFFF; ++offset) {
    sum = static_cast<std::uint8_t>(sum + m.read_byte(0xF000, static_cast<std::uint16_t>(offset)));
  }
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(text(m, 0xF000, 0xE000, 7), "calbrix");
}

// Every vector points into the ROM at code, never at empty bytes: an IRET,
// or a routine that ends in one (or in RETF 2, the disk stub's, which keeps
// the carry flag).
TEST(PowerOn, EveryVectorPointsAtCodeInTheRom) {
  const pc::Machine m;
  for (int v = 0; v < 256; ++v) {
    const auto offset = m.read_word(0, static_cast<std::uint16_t>(v * 4));
    const auto segment = m.read_word(0, static_cast<std::uint16_t>(v * 4 + 2));
    ASSERT_EQ(segment, 0xF000) << "vector " << v;
    ASSERT_NE(m.read_byte(segment, offset), 0) << "vector " << v;
    bool returns = false;
    // Looks at raw bytes rather than decoded instructions, so a routine has to show CFh or CAh
    // within 16 bytes of its entry.
    for (int i = 0; i < 16 && !returns; ++i) {
      const std::uint8_t op = m.read_byte(segment, static_cast<std::uint16_t>(offset + i));
      returns = op == 0xCF || op == 0xCA;
    }
    EXPECT_TRUE(returns) << "vector " << v;
  }
}

// A Machine that has run and is reset is the one built new for the adapter:
// its memory, keyboard, speaker and counters, its host kept.
TEST(PowerOn, AResetMachineIsANewOne) {
  for (const pc::Adapter adapter : {pc::Adapter::color, pc::Adapter::mono}) {
    // Starts as colour in both rounds, so the mono round also has reset change the adapter.
    pc::Machine used(pc::Adapter::color);
    used.write_byte(0x1234, 0x5678, 0xAB);
    used.select_mode(0x01);
    used.push_key(0x1C0D);
    used.out_byte(0x61, 0x03);
    used.run_program([] { return 0; });
    pc::RegisterBlock regs;
    regs.ax = 0x0F00;
    used.software_interrupt(0x10, regs);
    used.reset(adapter);

    const pc::Machine fresh(adapter);
    EXPECT_EQ(used.adapter(), adapter);
    // Compares as many bytes as used has, so both memories must be the same size.
    EXPECT_TRUE(std::equal(used.memory().begin(), used.memory().end(), fresh.memory().begin()));
    EXPECT_EQ(used.pending_keys(), 0);
    EXPECT_EQ(used.beep_count(), 0u);
    EXPECT_EQ(used.emulated_us(), 0u);
    EXPECT_EQ(used.crt_status_reads(), 0u);
    EXPECT_FALSE(used.exited());
    EXPECT_FALSE(used.input_ended());
  }
}

}  // namespace
