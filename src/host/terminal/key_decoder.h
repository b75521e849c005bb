// Turns the bytes a terminal sends into BIOS key codes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_sequences.h"

namespace host {

// Bytes go in as they arrive, with the time they arrived; key codes come out
// as soon as they are certain. An escape sequence is looked up whole in the
// table; one that is not there is dropped whole, never typed as stray
// characters. Esc alone is certain only once the terminal has been quiet for
// `escape_delay`: terminals send a sequence in one write, a person never
// types that fast.
//
// The fallback for function keys the desktop keeps: Esc then a digit is F1-F9
// (0 is F10); Esc then s, c or a, then a digit, is that key with Shift, Ctrl
// or Alt. Typed quickly (or sent by tmux) Esc and the digit arrive together
// and give the function key alone. Typed by hand, the Esc resolves on its own
// first; a digit (or s, c, a and a digit) that follows within
// `fallback_window` still gives the function key.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds escape_delay{40};
  static constexpr std::chrono::milliseconds fallback_window{1000};
  // Longer escape sequences are garbage: dropped without waiting for an end.
  static constexpr std::size_t max_sequence_length = 64;

  // Where two entries have the same bytes, the first one counts.
  explicit KeyDecoder(const std::vector<KeySequence>& sequences);

  // Bytes that arrived at `now`; returns the keys they complete.
  std::vector<std::uint16_t> feed(std::string_view bytes, Clock::time_point now);
  // Resolves what the passing of time makes certain (call at deadline()).
  std::vector<std::uint16_t> resolve(Clock::time_point now);
  // No more input will come: everything pending is resolved.
  std::vector<std::uint16_t> finish();
  // When resolve() has something to decide, if anything is pending.
  std::optional<Clock::time_point> deadline() const;

 private:
  struct Step {
    std::size_t length = 0;  // bytes taken; 0: wait for more
    std::optional<std::uint16_t> key;
    bool lone_escape = false;
  };

  std::vector<std::uint16_t> decode(Clock::time_point now, bool quiet);
  Step decode_escape(std::string_view bytes, bool quiet) const;
  Step decode_control_sequence(std::string_view bytes, bool quiet) const;
  std::optional<Step> decode_after_lone_escape(std::string_view bytes, Clock::time_point now);
  bool extends_to_table_entry(std::string_view bytes) const;

  std::map<std::string, std::uint16_t, std::less<>> table_;
  std::size_t longest_entry_ = 0;
  std::string pending_;
  Clock::time_point last_byte_{};
  // An Esc resolved on its own: a digit until then is a function key.
  bool after_lone_escape_ = false;
  Clock::time_point fallback_until_{};
};

}  // namespace host
