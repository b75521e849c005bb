/*
 * Turns a steady-clock moment into ticks of the local day by adding a stored difference between
 * the two clocks. The difference is read again once the wall clock's next minute is reached or
 * after a refresh; between readings a call is arithmetic alone.
 */
#include "host/terminal/local_clock.h"

#include <time.h>

#include "pc/bios_data_area.h"

namespace host {

namespace {

constexpr std::int64_t ns_per_s = 1'000'000'000;
constexpr std::int64_t ns_per_minute = 60 * ns_per_s;
constexpr std::int64_t ns_per_day = 86'400 * ns_per_s;

std::int64_t ns_of(LocalClock::Steady::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The remainder of a division, never negative.
std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  // In C++ the remainder takes the dividend's sign: -1 by 60 leaves -1, which becomes 59.
  return rest < 0 ? rest + divisor : rest;
}

}  // namespace

LocalClock::Reading LocalClock::read_system() {
  Reading reading;
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  reading.steady = Steady::now();
  reading.wall_ns = static_cast<std::int64_t>(wall.tv_sec) * ns_per_s + wall.tv_nsec;
  tm local{};
  if (localtime_r(&wall.tv_sec, &local)) reading.utc_offset_s = local.tm_gmtoff;
  return reading;
}

std::uint32_t LocalClock::ticks(Steady::time_point now) {
  if (!known_ || now >= read_again_) {
    const Reading reading = read_();
    const std::int64_t local_ns = reading.wall_ns + reading.utc_offset_s * ns_per_s;
    local_minus_steady_ns_ = local_ns - ns_of(reading.steady);
    // Read at 12:34:56, the difference holds for 4 seconds; on an exact minute, for 60.
    read_again_ = reading.steady +
                  std::chrono::nanoseconds(ns_per_minute - floor_mod(local_ns, ns_per_minute));
    known_ = true;
  }
  const std::int64_t of_day = floor_mod(ns_of(now) + local_minus_steady_ns_, ns_per_day);
  const auto us = static_cast<std::uint64_t>(of_day / 1000);
  // Multiplying first keeps the fractions of a tick.
  return static_cast<std::uint32_t>(us * pc::pit_clock_hz / pc::pit_steps_per_tick / 1000000);
}

}  // namespace host
