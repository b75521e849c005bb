// A host for tests: delivers prepared keystrokes at the program's keyboard
// waits, one group per wait, and reads the displayed page back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace test_support {

class ScriptedHost : public pc::Host {
 public:
  // One keystroke delivered at one wait.
  void add_key(std::uint16_t key_code) { groups_.push_back({key_code}); }
  void add_keys(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) add_key(k);
  }
  // Keystrokes that arrive together, as type-ahead, at one wait.
  void add_group(std::vector<std::uint16_t> keys) { groups_.push_back(std::move(keys)); }

  // Called at each wait, before the next group is delivered (to look at the
  // screen the program shows while it waits).
  std::function<void(pc::Machine&)> on_wait;

  bool wait_for_input(pc::Machine& machine) override {
    ++waits_;
    if (on_wait) on_wait(machine);
    if (groups_.empty()) return false;
    for (auto k : groups_.front()) machine.push_key(k);
    groups_.pop_front();
    return true;
  }
  void speaker_started(pc::Machine&, double frequency_hz) override {
    tones_.push_back(frequency_hz);
  }

  int waits() const { return waits_; }
  const std::vector<double>& tones() const { return tones_; }
  bool keys_left() const { return !groups_.empty(); }

 private:
  std::deque<std::vector<std::uint16_t>> groups_;
  std::vector<double> tones_;
  int waits_ = 0;
};

// The character and attribute of a cell of the displayed page.
inline std::uint8_t screen_char(const pc::Machine& m, int row, int col) {
  return m.displayed_page()[static_cast<std::size_t>(row * 160 + col * 2)];
}
inline std::uint8_t screen_attr(const pc::Machine& m, int row, int col) {
  return m.displayed_page()[static_cast<std::size_t>(row * 160 + col * 2 + 1)];
}
// `length` characters of a row of the displayed page, as raw bytes.
inline std::string screen_text(const pc::Machine& m, int row, int col, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c) s.push_back(static_cast<char>(screen_char(m, row, c)));
  return s;
}

}  // namespace test_support
