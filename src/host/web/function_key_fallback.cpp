/*
 * Holds back an Esc, and a letter after it, until the next key or the clock decides what they
 * were. feed() first has expire() let go of keys whose window is over, then judges the new key by
 * the state that remains. Time enters only as the caller's now_ms, so held keys come out only
 * through a call to feed() or expire().
 */
#include "host/web/function_key_fallback.h"

#include "pc/keyboard_codes.h"

namespace host {

namespace {

// The digit keys of the top row: 1-9 are F1-F9, 0 is F10.
std::optional<int> function_number(std::uint16_t key_code) {
  for (int digit = 0; digit <= 9; ++digit) {
    if (key_code == pc::key::of_char(static_cast<char>('0' + digit))) {
      return digit == 0 ? 10 : digit;
    }
  }
  return std::nullopt;
}

// The letters s, c and a, in either case.
std::optional<pc::key::Modifier> fallback_modifier(std::uint16_t key_code) {
  using pc::key::Modifier;
  using pc::key::of_char;
  if (key_code == of_char('s') || key_code == of_char('S')) return Modifier::shift;
  if (key_code == of_char('c') || key_code == of_char('C')) return Modifier::ctrl;
  if (key_code == of_char('a') || key_code == of_char('A')) return Modifier::alt;
  return std::nullopt;
}

}  // namespace

std::vector<std::uint16_t> FunctionKeyFallback::feed(std::uint16_t key_code, double now_ms) {
  // Late keys go out ahead of the new one: Esc at 0, s at 1000 and 4 at 2600 give Esc, s, 4, as
  // the s moved the window's end to 2500.
  std::vector<std::uint16_t> out = expire(now_ms);
  const std::optional<int> number = function_number(key_code);
  switch (state_) {
    case State::idle:
      feed_idle(key_code, now_ms, out);
      break;
    case State::escape_held:
      if (number) {
        out.push_back(pc::key::function(*number));
        state_ = State::idle;
      } else if (fallback_modifier(key_code)) {
        letter_ = key_code;
        until_ms_ = now_ms + window_ms;
        state_ = State::letter_held;
      } else {
        // release() ends in idle, so it must run first: after feed_idle() it would cancel the wait
        // that a second Esc has just begun.
        release(out);
        feed_idle(key_code, now_ms, out);
      }
      break;
    case State::letter_held:
      if (number) {
        // letter_ holds a key that fallback_modifier() has accepted, so there is a value to
        // dereference.
        out.push_back(pc::key::function(*number, *fallback_modifier(letter_)));
        state_ = State::idle;
      } else {
        release(out);
        feed_idle(key_code, now_ms, out);
      }
      break;
  }
  return out;
}

void FunctionKeyFallback::feed_idle(std::uint16_t key_code, double now_ms,
                                    std::vector<std::uint16_t>& out) {
  if (key_code == pc::key::escape) {
    state_ = State::escape_held;
    until_ms_ = now_ms + window_ms;
  } else {
    out.push_back(key_code);
  }
}

// The waiting keys, as they were typed.
void FunctionKeyFallback::release(std::vector<std::uint16_t>& out) {
  if (state_ != State::idle) out.push_back(pc::key::escape);
  if (state_ == State::letter_held) out.push_back(letter_);
  state_ = State::idle;
}

std::vector<std::uint16_t> FunctionKeyFallback::expire(double now_ms) {
  std::vector<std::uint16_t> out;
  // The window's end itself counts as passed, so waking exactly at deadline() is late enough.
  if (state_ != State::idle && now_ms >= until_ms_) release(out);
  return out;
}

std::optional<double> FunctionKeyFallback::deadline() const {
  if (state_ == State::idle) return std::nullopt;
  return until_ms_;
}

}  // namespace host
