// A number pasted as people write it (0x1F, 1Fh, 0b101, 1_000,
// 0xDEAD'BEEF, -5), typed as the digits it means in the calculator's
// current base; never a silently different number. Only pastes are read
// this way: typed keys reach the PC exactly as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct PastedNumber {
  std::string digits;  // what to type; empty when refused
  // Said to the user: why it was refused, or how it was typed when that
  // differs from what was pasted; empty when it is typed as pasted.
  std::string notice;
};

// `word`: a pasted word, without white space; `base`: 16, 10 or 8, as the
// calculator's BASE shows it. Nothing when the word is no number (it is
// typed key by key, as it is).
std::optional<PastedNumber> read_pasted_number(std::string_view word, int base);

}  // namespace host
