#include "host/core/function_key_fallback.h"

#include <string>

#include "pc/keyboard_codes.h"

namespace host {

namespace {

using pc::key::Modifier;

// The digits: 1-9 are F1-F9, 0 is F10.
std::optional<int> function_number(char c) {
  if (c < '0' || c > '9') return std::nullopt;
  return c == '0' ? 10 : c - '0';
}

constexpr char screenshot_letter = 'p';
// Esc y: F11, the copy key of the hosts that copy the registers (the PC's
// program never reads F11, which its BIOS calls drop).
constexpr char copy_letter = 'y';

// The modifier letters, in either case.
std::optional<Modifier> fallback_modifier(char c) {
  switch (c) {
    case 's':
    case 'S':
      return Modifier::shift;
    case 'c':
    case 'C':
      return Modifier::ctrl;
    case 'a':
    case 'A':
      return Modifier::alt;
    default:
      return std::nullopt;
  }
}

FallbackMatch function_key(std::size_t length, int number, Modifier m) {
  return {FallbackMatch::Kind::function_key, length, pc::key::function(number, m)};
}

FallbackMatch undecided_or_none(bool window_open) {
  return {window_open ? FallbackMatch::Kind::undecided : FallbackMatch::Kind::none};
}

}  // namespace

FallbackMatch match_fallback(std::string_view typed, bool window_open) {
  if (typed.empty()) return undecided_or_none(window_open);
  if (auto number = function_number(typed[0])) return function_key(1, *number, Modifier::plain);
  // Lower case only: ESC P starts a terminal's DCS string.
  if (typed[0] == screenshot_letter) return function_key(1, 12, Modifier::plain);
  if (typed[0] == copy_letter) return function_key(1, 11, Modifier::plain);
  if (auto modifier = fallback_modifier(typed[0])) {
    if (typed.size() == 1) return undecided_or_none(window_open);
    if (auto number = function_number(typed[1])) return function_key(2, *number, *modifier);
  }
  return {};
}

std::vector<std::uint16_t> FunctionKeyFallback::feed(std::uint16_t key_code, double now_ms) {
  std::vector<std::uint16_t> out = expire(now_ms);
  take(key_code, now_ms, out);
  return out;
}

std::vector<std::uint16_t> FunctionKeyFallback::expire(double now_ms) {
  std::vector<std::uint16_t> out;
  if (!held_.empty() && now_ms >= until_ms_) decide(false, now_ms, out);
  return out;
}

std::optional<double> FunctionKeyFallback::deadline() const {
  if (held_.empty()) return std::nullopt;
  return until_ms_;
}

void FunctionKeyFallback::take(std::uint16_t key_code, double now_ms,
                               std::vector<std::uint16_t>& out) {
  if (held_.empty()) {
    if (key_code == pc::key::escape) {
      held_.push_back(key_code);
      until_ms_ = now_ms + window_ms_;
    } else {
      out.push_back(key_code);
    }
    return;
  }
  held_.push_back(key_code);
  decide(true, now_ms, out);
}

// What the held keys make: a function key, more waiting, or the keys as
// they were typed: the Esc, and after it the others taken anew (an Esc
// among them starts the fallback again).
void FunctionKeyFallback::decide(bool window_open, double now_ms, std::vector<std::uint16_t>& out) {
  std::string typed;
  for (std::size_t i = 1; i < held_.size(); ++i)
    typed += static_cast<char>(pc::key::ascii_of(held_[i]));
  const FallbackMatch match = match_fallback(typed, window_open);
  switch (match.kind) {
    case FallbackMatch::Kind::undecided:
      until_ms_ = now_ms + window_ms_;
      return;
    case FallbackMatch::Kind::function_key:
      // A function key is decided by the key that completes it, the last.
      out.push_back(match.key_code);
      held_.clear();
      return;
    case FallbackMatch::Kind::none:
      break;
  }
  const std::vector<std::uint16_t> rest(held_.begin() + 1, held_.end());
  out.push_back(held_.front());
  held_.clear();
  for (std::uint16_t key : rest) take(key, now_ms, out);
}

}  // namespace host
