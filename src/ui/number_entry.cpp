// Number entry on the prompt line: the prompt, an echo of every accepted
// character, Backspace, and a parse that clamps to 32 bits.
#include "ui/number_entry.h"

#include "console/direct_screen.h"
#include "console/keyboard.h"
#include "console/runtime.h"
#include "ui/panel_layout.h"
#include "ui/program_activity.h"

namespace ui {

namespace {

constexpr int entry_attribute = 0x06;
constexpr char backspace = 0x08;
constexpr char carriage_return = 0x0D;
constexpr char minus_sign = '-';

// Binary entry is the longest: 32 digits. A signed number is a minus sign
// and 10 digits.
constexpr int max_typed = 32;
constexpr int signed_limit = 11;
constexpr int signed_digit_limit = 10;

constexpr std::uint64_t unsigned_max = 0xFFFFFFFFu;
constexpr std::uint64_t signed_max = 0x7FFFFFFFu;
constexpr std::uint64_t signed_min_magnitude = 0x80000000u;

// The value of 0-9, A-F, a-f, else -1.
int digit_value(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// What entry sees of a keystroke: the low seven bits of its character, so
// that the upper half of the character set counts as the lower half.
char entry_char(console::KeyCode key) {
  return static_cast<char>(key & 0x7F);
}

// The characters typed so far, as typed.
struct TypedText {
  char chars[max_typed + 1] = {};
  int count = 0;
};

void echo(TypedText& typed, char ch) {
  const char text[2] = {ch, '\0'};
  console::put_text(text, entry_attribute, 1);
  typed.chars[typed.count++] = ch;
}

// Blanks the last character's cell and leaves text_col on it.
void erase_last(TypedText& typed) {
  --console::text_col;
  console::put_text(" ", entry_attribute, 1);
  --console::text_col;
  typed.chars[--typed.count] = '\0';
}

// What entry does with a character other than Backspace and Return.
enum class Take { echo, ignore, past_limit };

// Shows the prompt and reads keystrokes until Return ends a non-empty entry.
// `take(typed, ch)` decides whether a character other than Backspace and
// Return is echoed and kept; every other keystroke is dropped silently
// (the program's activity notes it, for a front end to say).
template <typename Decide>
void read_typed_text(const char* prompt, int base, int limit, TypedText& typed, Decide take) {
  activity.doing = Doing::entering;
  activity.entry_base = base;
  activity.entry_limit = limit;
  console::put_text(prompt, entry_attribute, layout::text_limit);
  for (;;) {
    console::set_text_position(console::text_row, console::text_col);
    const console::KeyCode key = console::read_key();
    const char ch = entry_char(key);
    if (ch == backspace) {
      if (typed.count > 0) erase_last(typed);
    } else if (ch == carriage_return) {
      if (typed.count > 0) break;
    } else {
      switch (take(typed, ch)) {
        case Take::echo:
          echo(typed, ch);
          break;
        case Take::ignore:
          ++activity.ignored_keys;
          activity.ignored_key = key;
          break;
        case Take::past_limit:
          ++activity.dropped_digits;
          break;
      }
    }
  }
  activity.doing = Doing::calculating;
}

// A number beyond 32 bits is stored clamped; the activity notes it.
template <typename Value>
Value clamped(Value value) {
  ++activity.clamped;
  activity.clamped_to = static_cast<std::uint32_t>(value);
  return value;
}

// Adds one digit to a magnitude that stops growing past `bound`, so that no
// number of digits can overflow it.
std::uint64_t append_digit(std::uint64_t value, int base, int digit, std::uint64_t bound) {
  value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  return value > bound ? bound + 1 : value;
}

}  // namespace

bool is_digit_of_base(int ch, int base) {
  const int value = digit_value(ch);
  return value >= 0 && value < base;
}

std::uint32_t enter_number(const char* prompt, int base, int limit) {
  if (limit > max_typed) limit = max_typed;
  TypedText typed;
  read_typed_text(prompt, base, limit, typed, [base, limit](const TypedText& t, char ch) {
    if (!is_digit_of_base(ch, base)) return Take::ignore;
    return t.count < limit ? Take::echo : Take::past_limit;
  });

  std::uint64_t value = 0;
  for (int i = 0; i < typed.count; ++i) {
    value = append_digit(value, base, digit_value(typed.chars[i]), unsigned_max);
  }
  if (value > unsigned_max) return clamped(static_cast<std::uint32_t>(unsigned_max));
  return static_cast<std::uint32_t>(value);
}

std::int32_t enter_signed_number(const char* prompt) {
  TypedText typed;
  read_typed_text(prompt, 10, signed_limit, typed, [](const TypedText& t, char ch) {
    if (!(ch == minus_sign && t.count == 0) && !(ch >= '0' && ch <= '9')) return Take::ignore;
    const bool negative = t.count > 0 && t.chars[0] == minus_sign;
    return t.count < (negative ? signed_limit : signed_digit_limit) ? Take::echo : Take::past_limit;
  });

  const bool negative = typed.chars[0] == minus_sign;
  std::uint64_t magnitude = 0;
  for (int i = negative ? 1 : 0; i < typed.count; ++i) {
    magnitude = append_digit(magnitude, 10, typed.chars[i] - '0', signed_min_magnitude);
  }
  if (negative) {
    if (magnitude > signed_min_magnitude) {
      return clamped(
          static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(signed_min_magnitude)));
    }
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude));
  }
  if (magnitude > signed_max) return clamped(static_cast<std::int32_t>(signed_max));
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace ui
