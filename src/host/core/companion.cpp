/*
 * Turns a snapshot of the program's activity into two texts: a standing context chosen from what
 * it is doing, and a one-time message for what has changed. Changes are found by comparing the
 * snapshot's counters with those of the look before, so look depends on the state it keeps between
 * calls. Several changes between two looks yield a single message.
 */
#include "host/core/companion.h"

#include "host/key_notation/key_names.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

using Doing = ProgramActivity::Doing;

// A key as a person names it: Shift-F3, not S-F3.
std::string spoken_name(std::uint16_t key) {
  std::string name = key_name(key);
  if (name.starts_with("S-")) return "Shift-" + name.substr(2);
  if (name.starts_with("C-")) return "Ctrl-" + name.substr(2);
  if (name.starts_with("A-")) return "Alt-" + name.substr(2);
  return name;
}

// The last two digits are tested first, so 11 gives "11th" and 111 "111th", while 21 gives "21st".
std::string ordinal(int n) {
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : ones == 1                ? "st"
                       : ones == 2                ? "nd"
                       : ones == 3                ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

std::string in_base(std::uint32_t value, int base) {
  if (base == 10) return std::to_string(value);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Testing after the first digit makes zero come out as "0"; 1Fh in base 16 gives F, then 1 in
  // front of it.
  do {
    out.insert(out.begin(), digits[value % static_cast<unsigned>(base)]);
    value /= static_cast<unsigned>(base);
  } while (value != 0);
  return out;
}

bool is_function_key(std::uint16_t key) {
  return pc::key::ascii_of(key) == 0;
}

}  // namespace

Companion::Companion(bool utf8)
    : entering_(std::string("Enter ends the number") + (utf8 ? " \u00B7 " : " - ") + "Backspace") {}

Companion::Said Companion::look(const ProgramActivity& now) {
  Said said;
  switch (now.doing) {
    case Doing::entering:
      said.context = entering_;
      break;
    case Doing::capturing:
      said.context = "any key: its BIOS code";
      break;
    case Doing::helping:
      said.context = "any key goes on";
      break;
    case Doing::starting:
    case Doing::calculating:
      break;
  }

  // What happened since the last look; the latest counts.
  if (now.divisions_by_zero != last_.divisions_by_zero) {
    said.message = "division by zero: no register changed";
  }
  if (now.clamped != last_.clamped) {
    // A negative decimal is clamped to the least 32-bit number.
    const bool least = now.entry_base == 10 && now.clamped_to == 0x80000000u;
    said.message = "clamped to " +
                   (least ? std::string("-2147483648") : in_base(now.clamped_to, now.entry_base));
  }
  if (now.dropped_digits != last_.dropped_digits) {
    said.message = ordinal(now.entry_limit + 1) + " digit ignored";
  }
  if (now.ignored_keys != last_.ignored_keys) {
    const std::uint16_t key = now.ignored_key;
    // Tested ahead of the general case, which would also match, since Shift-F1 has no ASCII byte
    // either.
    if (key == pc::key::function(1, pc::key::Modifier::shift)) {
      said.message = "Enter first, then Shift-F1 quits";
    } else if (is_function_key(key)) {
      said.message = spoken_name(key) + " waits: Enter ends the number first";
    } else {
      said.message = spoken_name(key) + " is no digit in base " + std::to_string(now.entry_base);
    }
  }
  // Becomes the baseline for the next call, so an unchanged counter isn't announced twice.
  last_ = now;
  return said;
}

}  // namespace host
