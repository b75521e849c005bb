// The fallback for the function keys that a desktop, a terminal or a
// browser keeps for itself (Alt-F1 on the Linux console, Ctrl-F4, F11):
// Esc, then a digit, is F1-F9 (0 is F10); Esc, then s, c or a, then a
// digit, is that function key with Shift, Ctrl or Alt; Esc, then p, is
// F12, the screenshot key of the hosts that take screenshots, for the
// terminals where F12 is another key or none; Esc, then y, is F11, the
// copy key of the hosts that copy the registers. Each key counts when it
// follows the one before within the window. One rule for every front end: the terminal
// applies it to the bytes it reads, the web page to its keystrokes, so the
// same keys typed at the same moments give the PC the same keystrokes.
//
// Esc, Esc, digit is Esc and then that function key: each Esc starts the
// fallback afresh and the one before it is the Esc key.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

// The time each key of the fallback may follow the one before: a person's
// pace of typing two keys one after the other, not a terminal's.
inline constexpr std::chrono::milliseconds fallback_window{1500};

// What the characters typed after an Esc make of it.
struct FallbackMatch {
  enum class Kind {
    undecided,     // a key still to come may complete a function key
    function_key,  // `key_code`, from the first `length` characters
    none,          // no function key: the Esc is what it would be alone
  };
  Kind kind = Kind::none;
  std::size_t length = 0;
  std::uint16_t key_code = 0;
};

// `typed`: the characters that followed the Esc, each within the window of
// the one before; `window_open`: the window after the last one has not
// passed yet, so that more may count.
FallbackMatch match_fallback(std::string_view typed, bool window_open);

// The rule over key codes as they are typed, which every front end applies
// (KeyArrival): it gives the keystrokes for the PC.
// An Esc waits for the next key at most the window; keys that make no
// function key are typed as they came, Esc first; an Esc whose window
// passes is the Esc key. A keystroke counts as the character it types.
class FunctionKeyFallback {
 public:
  static constexpr double window_ms =
      std::chrono::duration<double, std::milli>(fallback_window).count();

  // `window`: how long each key may follow the one before (the terminal's
  // --esc-delay).
  explicit FunctionKeyFallback(double window = window_ms) : window_ms_(window) {}

  // The keystrokes that this key, typed at now_ms, gives: none while it may
  // be part of a function key, or those it completes.
  std::vector<std::uint16_t> feed(std::uint16_t key_code, double now_ms);
  // The keys that were waiting, once their window has passed at now_ms.
  std::vector<std::uint16_t> expire(double now_ms);
  // When expire() has something to decide, if anything is waiting.
  std::optional<double> deadline() const;
  // Whether an Esc (and what followed it) waits for the keys to come.
  bool holding() const { return !held_.empty(); }

 private:
  void take(std::uint16_t key_code, double now_ms, std::vector<std::uint16_t>& out);
  void decide(bool window_open, double now_ms, std::vector<std::uint16_t>& out);

  double window_ms_;
  std::vector<std::uint16_t> held_;  // an Esc and the keys after it
  double until_ms_ = 0;
};

}  // namespace host
