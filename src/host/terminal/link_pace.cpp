/*
 * Keeps the debt of the last send and works out its decay on demand: 5000 bytes sent at 0 ms are
 * ready at 1500 ms.
 */
#include "host/terminal/link_pace.h"

#include <algorithm>

namespace host {

double LinkPace::debt_at(double now_ms) const {
  return std::max(0.0, debt_ - (now_ms - at_ms_) * rate_bytes_per_s / 1000);
}

void LinkPace::sent(double now_ms, std::size_t bytes) {
  debt_ = debt_at(now_ms) + static_cast<double>(bytes);
  at_ms_ = std::max(at_ms_, now_ms);
}

double LinkPace::ready_ms() const {
  return at_ms_ + std::max(0.0, debt_ - allowance_bytes) * 1000 / rate_bytes_per_s;
}

}  // namespace host
