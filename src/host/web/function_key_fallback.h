// The fallback for the function keys that a browser or a desktop keeps for
// itself (Ctrl-F4, Alt-F4, F11, F5 where the page cannot prevent it): Esc,
// then a digit, is F1-F9 (0 is F10); Esc, then s, c or a, then a digit, is
// that function key with Shift, Ctrl or Alt. The terminal front end reads
// the same keys the same way, so that both give the PC the same keystrokes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// Fed with the keystrokes as they are typed, gives the keystrokes for the PC.
// An Esc waits for the next key at most `window_ms`: with a digit it is the
// function key alone, and with s, c or a both wait once more for the digit.
// Keys that do not make a function key are typed as they came, Esc first;
// an Esc whose window passes is the Esc key.
class FunctionKeyFallback {
 public:
  // The terminal's escape delay: a person's pace of typing two keys.
  static constexpr double window_ms = 1500;

  // The keystrokes that this key, typed at now_ms, gives: none while it may
  // be part of a function key, or those it completes.
  std::vector<std::uint16_t> feed(std::uint16_t key_code, double now_ms);
  // The keys that were waiting, once their window has passed at now_ms.
  std::vector<std::uint16_t> expire(double now_ms);
  // When expire() has something to decide, if anything is waiting.
  std::optional<double> deadline() const;

 private:
  enum class State { idle, escape_held, letter_held };
  void release(std::vector<std::uint16_t>& out);
  void feed_idle(std::uint16_t key_code, double now_ms, std::vector<std::uint16_t>& out);

  State state_ = State::idle;
  double until_ms_ = 0;
  std::uint16_t letter_ = 0;
};

}  // namespace host
