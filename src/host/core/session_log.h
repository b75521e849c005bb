// The keys of a session as they reached the PC, so that it can be typed
// again (the page's link; a terminal session's log).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class SessionLog {
 public:
  // Keys beyond this many are not kept: the log is cut.
  static constexpr std::size_t max_keys = std::size_t{1} << 16;

  // `together`: the key came while the one before still waited in the
  // buffer (type-ahead); such keys are typed again together.
  void add(std::uint16_t key_code, bool together) {
    if (keys_.size() < max_keys) {
      keys_.push_back(key_code);
      together_.push_back(together);
    } else {
      cut_ = true;
    }
  }

  const std::vector<std::uint16_t>& keys() const { return keys_; }
  const std::vector<bool>& together() const { return together_; }
  // Whether keys came beyond those kept.
  bool cut() const { return cut_; }

 private:
  std::vector<std::uint16_t> keys_;
  std::vector<bool> together_;
  bool cut_ = false;
};

}  // namespace host
