#include "host/core/pasted_number.h"

#include <cstdint>

namespace host {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool is_separator(char c) {
  return c == '_' || c == '\'';
}

std::string in_base(std::uint64_t value, int base) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % static_cast<std::uint64_t>(base)]);
    value /= static_cast<std::uint64_t>(base);
  } while (value != 0);
  return out;
}

std::string base_name(int base) {
  return base == 16 ? "16" : base == 10 ? "10" : "8";
}

PastedNumber refused(std::string_view word, const std::string& why) {
  return {"", "\"" + std::string(word) + "\" " + why + ": not pasted"};
}

}  // namespace

std::optional<PastedNumber> read_pasted_number(std::string_view word, int base) {
  const std::string_view whole = word;
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  // What a word must hold to be taken for a number: a decimal digit, and
  // nothing but letters, digits and the separators.
  bool has_digit = false;
  for (const char c : word) {
    if (c >= '0' && c <= '9') {
      has_digit = true;
    } else if (digit_value(c) == 99 && !is_separator(c)) {
      return std::nullopt;
    }
  }
  if (!has_digit) return std::nullopt;

  // The radix the word names: a prefix (0x, 0b, 0o) or the suffix h; none
  // names the current base.
  int radix = 0;
  if (word.size() > 2 && word[0] == '0') {
    const char p = word[1];
    radix = (p == 'x' || p == 'X')   ? 16
            : (p == 'b' || p == 'B') ? 2
            : (p == 'o' || p == 'O') ? 8
                                     : 0;
    if (radix != 0) word.remove_prefix(2);
  }
  if (radix == 0 && word.size() > 1 && (word.back() == 'h' || word.back() == 'H')) {
    radix = 16;
    word.remove_suffix(1);
  }
  const bool named = radix != 0;
  if (!named) radix = base;

  std::uint64_t value = 0;
  bool any_digit = false;
  for (const char c : word) {
    if (is_separator(c)) continue;
    const int d = digit_value(c);
    if (d >= radix) {
      if (named) return refused(whole, "is no number");
      return refused(whole, "is no number in base " + base_name(base) + " (F2 changes the base)");
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    any_digit = true;
    if (value > 0xFFFFFFFFull) return refused(whole, "is more than 32 bits");
  }
  if (!any_digit) return refused(whole, "is no number");
  if (negative && value > 0x80000000ull) return refused(whole, "is more than 32 bits");

  PastedNumber number;
  if (negative && base == 10) {
    number.digits = (value == 0 ? "" : "-") + in_base(value, 10);
  } else {
    // A negative number in base 16 or 8, which take no minus sign: its
    // 32-bit two's complement, as the register holds it.
    const std::uint64_t pattern = negative ? (0x100000000ull - value) & 0xFFFFFFFFull : value;
    number.digits = in_base(pattern, base);
  }
  // Said when the digits typed are not those pasted (case and leading
  // zeros apart): a radix named, separators, a sign turned into a pattern.
  bool separators = false;
  for (const char c : word) separators = separators || is_separator(c);
  if (named || separators || (negative && base != 10)) {
    number.notice = "\"" + std::string(whole) + "\" pasted as " + number.digits + " (BASE " +
                    base_name(base) + ")";
  }
  return number;
}

}  // namespace host
