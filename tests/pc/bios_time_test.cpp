#include <gtest/gtest.h>

#include <cstdint>

#include "pc/host.h"
#include "pc/machine.h"

namespace {

constexpr std::uint32_t ticks_per_day = 0x1800B0;

// A clock that the test moves.
class ClockHost : public pc::Host {
 public:
  std::uint32_t ticks = 0;
  bool wait_for_input(pc::Machine&) override { return false; }
  std::uint32_t clock_ticks() override { return ticks; }
};

struct Clock {
  std::uint32_t ticks;
  std::uint8_t midnight;
};

Clock read_clock(pc::Machine& m) {
  pc::RegisterBlock regs;
  regs.ax = 0x0000;
  m.software_interrupt(0x1A, regs);
  return {std::uint32_t{regs.cx} << 16 | regs.dx, regs.al()};
}

void set_clock(pc::Machine& m, std::uint32_t ticks) {
  pc::RegisterBlock regs;
  regs.ax = 0x0100;
  regs.cx = static_cast<std::uint16_t>(ticks >> 16);
  regs.dx = static_cast<std::uint16_t>(ticks & 0xFFFF);
  m.software_interrupt(0x1A, regs);
}

std::uint32_t data_area_ticks(const pc::Machine& m) {
  return m.read_word(0x40, 0x6C) | std::uint32_t{m.read_word(0x40, 0x6E)} << 16;
}

TEST(BiosTime, ReadsTheHostsTicksIntoCxDxAndTheDataArea) {
  ClockHost host;
  host.ticks = 0x0012'3456;
  pc::Machine m(pc::Adapter::color, &host);
  EXPECT_EQ(data_area_ticks(m), 0x0012'3456u);  // from power-on
  host.ticks = 0x0013'0001;
  const Clock c = read_clock(m);
  EXPECT_EQ(c.ticks, 0x0013'0001u);
  EXPECT_EQ(c.midnight, 0);
  EXPECT_EQ(data_area_ticks(m), 0x0013'0001u);
}

// Function 01h sets the count, which then runs on with the host's clock.
TEST(BiosTime, ASetCountRunsOnWithTheClock) {
  ClockHost host;
  host.ticks = 1000;
  pc::Machine m(pc::Adapter::color, &host);
  set_clock(m, 5);
  EXPECT_EQ(data_area_ticks(m), 5u);
  host.ticks = 1018;
  EXPECT_EQ(read_clock(m).ticks, 23u);
  // Set behind the host's clock.
  set_clock(m, 0x0017'0000);
  host.ticks = 1020;
  EXPECT_EQ(read_clock(m).ticks, 0x0017'0002u);
}

// Passing midnight sets the flag at 0040:0070; the first read reports and
// clears it, and setting the count clears it too.
TEST(BiosTime, MidnightIsReportedOnce) {
  ClockHost host;
  host.ticks = ticks_per_day - 2;
  pc::Machine m(pc::Adapter::color, &host);
  host.ticks = 3;
  Clock c = read_clock(m);
  EXPECT_EQ(c.ticks, 3u);
  EXPECT_NE(c.midnight, 0);
  EXPECT_EQ(m.read_byte(0x40, 0x70), 0);
  EXPECT_EQ(read_clock(m).midnight, 0);

  set_clock(m, ticks_per_day - 1);
  host.ticks = 5;  // two ticks later: past midnight
  m.write_byte(0x40, 0x70, 0);
  c = read_clock(m);
  EXPECT_EQ(c.ticks, 1u);
  EXPECT_NE(c.midnight, 0);
  m.write_byte(0x40, 0x70, 1);
  set_clock(m, 100);
  EXPECT_EQ(m.read_byte(0x40, 0x70), 0);
}

}  // namespace
