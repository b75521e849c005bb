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
// the escape delay (ESCDELAY, as ncurses programs have it): a terminal sends
// a sequence in one write or in writes close together; an Esc that times out
// is the Esc key.
//
// The fallback for function keys the desktop keeps: Esc then a digit is F1-F9
// (0 is F10); Esc then s, c or a, then a digit, is that key with Shift, Ctrl
// or Alt. The keys count together when each follows the one before within
// the escape delay, so its default is a person's pace of typing two keys one
// after the other, not a terminal's.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds default_escape_delay{1500};
  // Longer escape sequences are garbage: dropped without waiting for an end.
  static constexpr std::size_t max_sequence_length = 64;

  // Where two entries have the same bytes, the first one counts.
  explicit KeyDecoder(const std::vector<KeySequence>& sequences,
                      std::chrono::milliseconds escape_delay = default_escape_delay);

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
  };

  std::vector<std::uint16_t> decode(bool quiet);
  Step decode_escape(std::string_view bytes, bool quiet) const;
  Step decode_control_sequence(std::string_view bytes, bool quiet) const;
  bool extends_to_table_entry(std::string_view bytes) const;

  std::map<std::string, std::uint16_t, std::less<>> table_;
  std::size_t longest_entry_ = 0;
  std::chrono::milliseconds escape_delay_;
  std::string pending_;
  Clock::time_point last_byte_{};
};

}  // namespace host
