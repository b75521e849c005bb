// The terminal's input port: the bytes the terminal sends, decoded into
// keys with the moments they came, and handed to the host core's rule for
// when each key reaches the PC.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/key_arrival.h"
#include "host/core/pasted_numbers.h"
#include "host/terminal/key_decoder.h"
#include "pc/machine.h"

namespace host {

class TerminalInput {
 public:
  using Clock = KeyDecoder::Clock;

  TerminalInput(TerminalFamily family, std::vector<KeySequence> terminfo_keys,
                std::chrono::milliseconds escape_delay = KeyDecoder::default_escape_delay);
  explicit TerminalInput(KeyDecoder decoder);

  // Called for each key as the terminal typed it, before the function-key
  // fallback (the terminal's own reactions: Ctrl-L, the hint for q).
  void on_typed(std::function<void(std::uint16_t key_code)> observer) {
    on_typed_ = std::move(observer);
  }
  // Numbers in pastes read as people write them, in the base this gives
  // (host/core/pasted_numbers.h); what the user is told of them goes to
  // `notice`.
  void read_pasted_numbers(std::function<int()> current_base,
                           std::function<void(const std::string&)> notice) {
    numbers_ = PastedNumbers(std::move(current_base));
    on_notice_ = std::move(notice);
  }
  // A bracketed paste has begun and not ended.
  bool in_paste() const { return decoder_.in_paste(); }
  KeyArrival& arrival() { return arrival_; }
  const KeyArrival& arrival() const { return arrival_; }

  // Bytes read from the terminal at `now`.
  void read(pc::Machine& machine, std::string_view bytes, Clock::time_point now);
  // What the passing of time decides by `now`: call at deadline().
  void tick(pc::Machine& machine, Clock::time_point now);
  // The next moment something is decided without input, if any.
  std::optional<Clock::time_point> deadline() const;
  // No more input comes: what is pending is decided now, and still typed.
  void end(pc::Machine& machine);

  static double ms_of(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
  }
  static Clock::time_point time_of(double ms) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
  }

 private:
  void take(pc::Machine& machine, const std::vector<std::uint16_t>& keys, Clock::time_point at);

  KeyDecoder decoder_;
  KeyArrival arrival_;
  PastedNumbers numbers_;
  // Pasted keys have gone to numbers_ since the last paste ended.
  bool paste_words_open_ = false;
  std::function<void(std::uint16_t)> on_typed_;
  std::function<void(const std::string&)> on_notice_;
};

}  // namespace host
