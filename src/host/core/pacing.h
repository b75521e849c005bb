// One frame rule for the front ends that show the program live: the
// program runs at a period PC's pace, and keystrokes never wait for it.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

// A frame of the VGA's display, 70 a second: how far the program may run
// ahead of a period PC before the screen is shown and the difference
// waited, and the pace of the screen while keys are typed from a queue.
inline constexpr double frame_ms = 1000.0 / 70;

class Pacer {
 public:
  // Real and emulated time start together now: called at every keyboard
  // wait, so that a keystroke never waits for the pace.
  void start(double now_ms, std::uint64_t emulated_us) {
    real_ms_ = now_ms;
    emulated_us_ = emulated_us;
  }
  // The real moment that the emulated clock's `emulated_us` stands for,
  // when it lies more than a frame after now: the front end shows the
  // screen and waits until then (handling input meanwhile). Nothing when
  // the program is not that far ahead.
  std::optional<double> ahead(double now_ms, std::uint64_t emulated_us) const {
    const double target = real_ms_ + static_cast<double>(emulated_us - emulated_us_) / 1000.0;
    if (target - now_ms <= frame_ms) return std::nullopt;
    return target;
  }

 private:
  double real_ms_ = 0;
  std::uint64_t emulated_us_ = 0;
};

}  // namespace host
