// How fast frames go out while keys keep coming (a paste, a burst of keys
// in one read): no faster than a slow link carries them, so that the
// screen after the last key is not stuck behind frames nobody needed.
// A link that buffers (ssh, a relay) takes every byte at once and gives no
// sign of how fast it carries them, so the pace assumes a poor one: each
// frame's bytes are a debt that is paid off at `rate` bytes a second, and
// while keys keep coming a frame waits until the debt is down to `allowance`
// bytes. The frame once the keys have stopped, the one that is looked at,
// never waits for the pace; nor does a person's key, which comes alone.
#pragma once

#include <cstddef>

namespace host {

class LinkPace {
 public:
  // A link of 16 kbit/s, a poor mobile one, carries the frames a paste makes
  // as fast as they are made; the first 2000 bytes of a burst go at once.
  static constexpr double rate_bytes_per_s = 2000;
  static constexpr double allowance_bytes = 2000;

  // A frame of `bytes` went out at `now_ms`.
  void sent(double now_ms, std::size_t bytes);
  // Whether a frame may go out at `now_ms` while keys keep coming.
  bool allows(double now_ms) const { return debt_at(now_ms) <= allowance_bytes; }
  // The moment from which it may.
  double ready_ms() const;

 private:
  double debt_at(double now_ms) const;
  double debt_ = 0;  // bytes still owed to the link at `at_ms_`
  double at_ms_ = 0;
};

}  // namespace host
