// The terminal's time of day: ticks since local midnight from the steady
// clock, with the system read once a minute and after a refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "host/terminal/local_clock.h"
#include "pc/bios_data_area.h"

namespace {

using host::LocalClock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int64_t ns_per_s = 1'000'000'000;

// A system whose steady clock starts at 1000 s when the wall clock shows
// `wall_s` (UTC), `offset_s` east; each reading counts.
struct FakeSystem {
  static inline std::int64_t wall_s = 0, offset_s = 0;
  static inline LocalClock::Steady::time_point steady{};
  static inline int readings = 0;
  static LocalClock::Steady::time_point start() {
    return LocalClock::Steady::time_point(seconds(1000));
  }
  static LocalClock::Reading read() {
    ++readings;
    const std::int64_t since_start =
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady - start()).count();
    return {steady, wall_s * ns_per_s + since_start, offset_s};
  }
};

std::uint32_t ticks_of(std::int64_t seconds_since_midnight) {
  const auto us = static_cast<std::uint64_t>(seconds_since_midnight) * 1000000;
  return static_cast<std::uint32_t>(us * pc::pit_clock_hz / pc::pit_steps_per_tick / 1000000);
}

class LocalClockTest : public testing::Test {
 protected:
  LocalClockTest() {
    FakeSystem::readings = 0;
    FakeSystem::wall_s = FakeSystem::offset_s = 0;
    FakeSystem::steady = FakeSystem::start();
  }
  // The clock at `later` past the start; the system's steady clock there too.
  std::uint32_t at(LocalClock::Steady::duration later) {
    FakeSystem::steady = FakeSystem::start() + later;
    return clock.ticks(FakeSystem::steady);
  }
  LocalClock clock{FakeSystem::read};
};

TEST_F(LocalClockTest, TicksCountFromLocalMidnight) {
  FakeSystem::wall_s = 10 * 3600 + 30;  // 10:00:30 UTC
  FakeSystem::offset_s = 2 * 3600;      // 12:00:30 local
  EXPECT_EQ(at(seconds(0)), ticks_of(12 * 3600 + 30));
  EXPECT_EQ(at(seconds(20)), ticks_of(12 * 3600 + 50));
  FakeSystem::offset_s = -11 * 3600;  // 23:00:30 the day before
  clock.refresh();
  EXPECT_EQ(at(seconds(0)), ticks_of(23 * 3600 + 30));
}

TEST_F(LocalClockTest, TheSystemIsReadAtEachNewMinuteAndAfterARefresh) {
  FakeSystem::wall_s = 3600 + 45;  // 01:00:45
  at(seconds(0));
  for (int s = 1; s < 15; ++s) at(seconds(s));
  EXPECT_EQ(FakeSystem::readings, 1) << "within the minute";
  at(seconds(15));  // 01:01:00
  EXPECT_EQ(FakeSystem::readings, 2);
  at(seconds(74));
  EXPECT_EQ(FakeSystem::readings, 2);
  at(seconds(75));
  EXPECT_EQ(FakeSystem::readings, 3);
  clock.refresh();
  at(seconds(76));
  EXPECT_EQ(FakeSystem::readings, 4);
}

// An offset that changes at a whole minute (summer time) counts from that
// minute on.
TEST_F(LocalClockTest, ANewOffsetIsSeenAtItsMinute) {
  FakeSystem::wall_s = 3600 - 10;  // 00:59:50
  EXPECT_EQ(at(seconds(0)), ticks_of(3600 - 10));
  FakeSystem::offset_s = 3600;
  EXPECT_EQ(at(seconds(9)), ticks_of(3600 - 1)) << "the old offset until the minute";
  EXPECT_EQ(at(seconds(10)), ticks_of(2 * 3600));
}

TEST_F(LocalClockTest, MidnightStartsTheCountAgain) {
  FakeSystem::wall_s = 86400 - 1;  // 23:59:59
  EXPECT_EQ(at(seconds(0)), ticks_of(86400 - 1));
  EXPECT_EQ(at(seconds(1)), ticks_of(0));
  EXPECT_EQ(at(milliseconds(1500)), 9u) << "half a second of ticks";
}

}  // namespace
