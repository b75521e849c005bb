#include "host/terminal/terminal_input.h"

#include <algorithm>
#include <utility>

namespace host {

TerminalInput::TerminalInput(TerminalFamily family, std::vector<KeySequence> terminfo_keys,
                             std::chrono::milliseconds escape_delay)
    : TerminalInput(KeyDecoder(family, std::move(terminfo_keys), escape_delay)) {}

TerminalInput::TerminalInput(KeyDecoder decoder)
    : decoder_(std::move(decoder)),
      // The fallback's keys count together when each follows the one before
      // within the escape delay: a lone Esc that the decoder decides at the
      // end of its delay has no window left.
      arrival_(std::chrono::duration<double, std::milli>(decoder_.escape_delay()).count()) {}

void TerminalInput::read(pc::Machine& machine, std::string_view bytes, Clock::time_point now) {
  take(machine, decoder_.feed(bytes, now), now);
}

void TerminalInput::tick(pc::Machine& machine, Clock::time_point now) {
  if (auto due = decoder_.deadline(); due && now >= *due) {
    const std::vector<std::uint16_t> keys = decoder_.resolve(now);
    take(machine, keys, decoder_.arrived());
  }
  arrival_.expire(ms_of(now));
}

std::optional<TerminalInput::Clock::time_point> TerminalInput::deadline() const {
  std::optional<Clock::time_point> first = decoder_.deadline();
  if (auto fallback = arrival_.deadline()) {
    const Clock::time_point at = time_of(*fallback);
    first = first ? std::min(*first, at) : at;
  }
  return first;
}

void TerminalInput::end(pc::Machine& machine) {
  take(machine, decoder_.finish(), decoder_.arrived());
  arrival_.finish();
}

// Typed keys reach the PC by the rule every front end shares; pasted ones,
// and whatever followed a paste in the same bytes, wait behind them.
void TerminalInput::take(pc::Machine& machine, const std::vector<std::uint16_t>& keys,
                         Clock::time_point at) {
  for (const std::uint16_t key : keys) {
    if (on_typed_) on_typed_(key);
    arrival_.typed(machine, {key, ms_of(at)});
  }
  const std::vector<std::uint16_t> pasted = decoder_.take_pasted();
  // Typing outside a paste, after the last one has ended: nothing to read.
  if (pasted.empty() && !paste_words_open_) return;
  std::vector<std::uint16_t> keys_out;
  numbers_.add(pasted, keys_out);
  paste_words_open_ = decoder_.in_paste();
  if (!paste_words_open_) numbers_.end(keys_out);
  if (!keys_out.empty()) arrival_.pasted(keys_out);
  for (const std::string& notice : numbers_.take_notices()) {
    if (on_notice_) on_notice_(notice);
  }
}

}  // namespace host
