// The PC's time of day in the terminal: the timer's ticks since local
// midnight, from the steady clock that the event loop reads once a pass. How
// far the local wall clock (the time zone's offset included) stands from the
// steady one is read from the system at most once a minute, at each new
// minute of the wall clock, when an offset can change, and again after a
// signal (a stop and a resume, a time set meanwhile): not at every keystroke.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

class LocalClock {
 public:
  using Steady = std::chrono::steady_clock;

  // One moment as the system tells it.
  struct Reading {
    Steady::time_point steady;
    std::int64_t wall_ns = 0;       // since the epoch (UTC)
    std::int64_t utc_offset_s = 0;  // local time minus UTC
  };
  using Reader = Reading (*)();
  static Reading read_system();

  explicit LocalClock(Reader read = read_system) : read_(read) {}

  // Ticks (18.2 a second) since local midnight at `now`.
  std::uint32_t ticks(Steady::time_point now);
  // The next call reads the system again.
  void refresh() { known_ = false; }

 private:
  Reader read_;
  bool known_ = false;
  Steady::time_point read_again_{};
  std::int64_t local_minus_steady_ns_ = 0;
};

}  // namespace host
