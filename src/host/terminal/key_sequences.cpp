#include "host/terminal/key_sequences.h"

#include <algorithm>
#include <array>

#include "host/key_notation/key_names.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

namespace key = pc::key;

// The parameter m of xterm's modifiers: 1 + Shift + 2 Alt + 4 Ctrl + 8 Meta.
constexpr int last_modifier_parameter = 16;

// The VT220 numbers of CSI n ~ for F1-F20, as xterm, rxvt and the Linux
// console send them.
constexpr std::array<int, 20> vt_function_numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                                     23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// What ends CSI n: ~, or one of rxvt's suffixes in its place, $ Shift, ^
// Ctrl, @ Ctrl-Shift.
struct NumberEnd {
  char final;
  unsigned modifiers;
};
constexpr std::array<NumberEnd, 4> number_ends = {{
    {'~', 0},
    {'$', modifier::shift},
    {'^', modifier::ctrl},
    {'@', modifier::ctrl | modifier::shift},
}};

// The grey cursor and editing keys, by their labels in the key table.
constexpr const key::PcKey &key_up = key::labelled("Up"), &key_down = key::labelled("Down"),
                           &key_right = key::labelled("Right"), &key_left = key::labelled("Left"),
                           &key_home = key::labelled("Home"), &key_end = key::labelled("End"),
                           &key_insert = key::labelled("Ins"), &key_delete = key::labelled("Del"),
                           &key_page_up = key::labelled("PgUp"),
                           &key_page_down = key::labelled("PgDn");

// Keys sent as CSI or SS3 and a final letter, with modifiers as CSI 1 ; m X.
struct LetterKey {
  char final;
  const key::PcKey& key;
};
constexpr LetterKey letter_keys[] = {
    {'A', key_up},   {'B', key_down}, {'C', key_right},
    {'D', key_left}, {'H', key_home}, {'F', key_end},
};
// F1-F4 as SS3 P..S, and with modifiers as CSI 1 ; m P..S.
constexpr std::string_view pf_finals = "PQRS";

// Keys sent as CSI n ~ (1 and 4 by the Linux console and VT220s, 7 and 8 by
// rxvt).
struct NumberedKey {
  int number;
  const key::PcKey& key;
};
constexpr NumberedKey numbered_keys[] = {
    {1, key_home},    {2, key_insert},    {3, key_delete}, {4, key_end},
    {5, key_page_up}, {6, key_page_down}, {7, key_home},   {8, key_end},
};

// The forms that follow no rule, by their bytes after the ESC: the Linux
// console's F1-F5, rxvt's Shift-arrows (CSI a..d, plain arrows on the PC)
// and Ctrl-arrows (SS3 a..d), the application keypad (SS3 p..y and
// friends, as the PC's keypad reports its keys with Num Lock on: the
// digits are its keys with Shift), and Shift-Tab.
struct Exception {
  std::string_view bytes;
  key::Code key_code;
};
constexpr Exception exceptions[] = {
    {"[[A", key::function(1)},
    {"[[B", key::function(2)},
    {"[[C", key::function(3)},
    {"[[D", key::function(4)},
    {"[[E", key::function(5)},
    {"[a", *key_up.plain},
    {"[b", *key_down.plain},
    {"[c", *key_right.plain},
    {"[d", *key_left.plain},
    {"Oa", *key_up.ctrl},
    {"Ob", *key_down.ctrl},
    {"Oc", *key_right.ctrl},
    {"Od", *key_left.ctrl},
    {"Op", *key::labelled("Keypad 0").shift},
    {"Oq", *key::labelled("Keypad 1").shift},
    {"Or", *key::labelled("Keypad 2").shift},
    {"Os", *key::labelled("Keypad 3").shift},
    {"Ot", *key::labelled("Keypad 4").shift},
    {"Ou", *key::labelled("Keypad 5").shift},
    {"Ov", *key::labelled("Keypad 6").shift},
    {"Ow", *key::labelled("Keypad 7").shift},
    {"Ox", *key::labelled("Keypad 8").shift},
    {"Oy", *key::labelled("Keypad 9").shift},
    {"Om", *key::labelled("Keypad -").plain},
    {"Ok", *key::labelled("Keypad +").plain},
    {"Oj", *key::labelled("Keypad *").plain},
    {"Oo", *key::labelled("Keypad /").plain},
    {"On", *key::labelled("Keypad .").shift},
    {"OM", *key::labelled("Keypad Enter").plain},
    {"[Z", key::shift_tab},
};

// xterm's modifier bits as the BIOS ranks them; Meta counts as Alt.
key::Modifier bios_modifier(unsigned modifiers) {
  return key::ranked(modifiers & modifier::shift, modifiers & modifier::ctrl,
                     modifiers & (modifier::alt | modifier::meta));
}

std::optional<std::uint16_t> editing_key(const key::PcKey& k, unsigned modifiers) {
  return k.with(bios_modifier(modifiers));
}

// The PC key of a VT220 function number's index (0 for F1) on this family of
// terminals, or nothing.
std::optional<std::uint16_t> vt_function_key(std::size_t index, unsigned modifiers,
                                             TerminalFamily family) {
  const int f = static_cast<int>(index) + 1;
  // Shift-F1 is F11 to rxvt and the Linux console, F13 to xterm.
  const int unshifted =
      family == TerminalFamily::f11_is_shift_f1 ? pc_function_keys - 2 : pc_function_keys;
  if (f <= unshifted) return function_key(f, modifiers);
  const int shifted = f - unshifted;
  if (shifted > pc_function_keys) return std::nullopt;
  return function_key(shifted, modifiers | modifier::shift);
}

// A sequence's numeric parameters: none, one or two, each a number or
// left out (0 here, which no key's number is). Nothing for more, or for
// anything but digits and separators (a private mark such as ?, a
// sub-parameter after :), which no key has.
struct Parameters {
  int count = 0;
  std::array<int, 2> values{};
};
std::optional<Parameters> read_parameters(std::string_view bytes) {
  // Larger numbers are no key's; reading stops before they overflow.
  constexpr int too_large = 1000;
  Parameters p;
  if (bytes.empty()) return p;
  p.count = 1;
  for (const char c : bytes) {
    if (c == ';') {
      if (p.count == static_cast<int>(p.values.size())) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& value = p.values[static_cast<std::size_t>(p.count - 1)];
      value = std::min(value * 10 + (c - '0'), too_large);
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// The modifiers of xterm's parameter m; left out, none.
std::optional<unsigned> modifiers_of_parameter(int m) {
  if (m == 0) return 0;
  if (m > last_modifier_parameter) return std::nullopt;
  return static_cast<unsigned>(m - 1);
}

// CSI n ~ (or rxvt's suffix) with `modifiers`: a VT220 function key or an
// editing key.
std::optional<std::uint16_t> numbered_key(int number, unsigned modifiers, TerminalFamily family) {
  for (std::size_t i = 0; i < vt_function_numbers.size(); ++i) {
    if (vt_function_numbers[i] == number) return vt_function_key(i, modifiers, family);
  }
  for (const NumberedKey& k : numbered_keys) {
    if (k.number == number) return editing_key(k.key, modifiers);
  }
  return std::nullopt;
}

// A final letter's key with `modifiers`: F1-F4 or a cursor or editing key.
std::optional<std::uint16_t> letter_key(char final, unsigned modifiers) {
  if (const std::size_t f = pf_finals.find(final); f != std::string_view::npos) {
    return function_key(static_cast<int>(f) + 1, modifiers);
  }
  for (const LetterKey& k : letter_keys) {
    if (k.final == final) return editing_key(k.key, modifiers);
  }
  return std::nullopt;
}

}  // namespace

std::uint16_t function_key(int number, unsigned modifiers) {
  return key::function(number, bios_modifier(modifiers));
}

std::optional<std::uint16_t> with_alt(std::uint16_t key_code) {
  const auto found = key::giving(key_code);
  if (!found) return key_code;
  return found->key->alt;
}

TerminalFamily family_for_term(std::string_view term) {
  // GNU screen's screen.NAME is screen inside the terminal NAME, whose
  // function keys it passes on as they come.
  if (term.starts_with("screen.")) term.remove_prefix(std::string_view("screen.").size());
  // rxvt and its offspring; every variant of the Linux console, and the
  // consoles that read its keyboard (kon, jfbterm); PuTTY's default keys.
  constexpr std::string_view families[] = {"rxvt", "Eterm", "aterm", "linux", "putty"};
  constexpr std::string_view names[] = {"kon", "kon2", "jfbterm"};
  for (std::string_view family : families) {
    if (term.starts_with(family)) return TerminalFamily::f11_is_shift_f1;
  }
  for (std::string_view name : names) {
    if (term == name) return TerminalFamily::f11_is_shift_f1;
  }
  return TerminalFamily::standard;
}

std::optional<std::uint16_t> key_for_control_sequence(std::string_view sequence,
                                                      TerminalFamily family) {
  if (sequence.size() < 3) return std::nullopt;
  const std::string_view after_escape = sequence.substr(1);
  for (const Exception& e : exceptions) {
    if (e.bytes == after_escape) return e.key_code;
  }
  const bool is_csi = sequence[1] == '[';
  const char final = sequence.back();
  const std::optional<Parameters> p = read_parameters(sequence.substr(2, sequence.size() - 3));
  if (!p) return std::nullopt;
  const int first = p->values[0], second = p->values[1];
  for (const NumberEnd& end : number_ends) {
    if (final != end.final || !is_csi || first == 0) continue;
    // CSI n ~ and CSI n ; m ~; rxvt's suffixes have no m.
    if (p->count == 1) return numbered_key(first, end.modifiers, family);
    if (end.final != '~') return std::nullopt;
    const std::optional<unsigned> modifiers = modifiers_of_parameter(second);
    return modifiers ? numbered_key(first, *modifiers, family) : std::nullopt;
  }
  // CSI X, CSI 1 ; m X; SS3 X, SS3 1 ; m X and Konsole's SS3 m X. A CSI
  // whose first number is another (a cursor position report, CSI 3 ; 7 R)
  // is no key.
  std::optional<unsigned> modifiers;
  if (p->count == 0) {
    modifiers = 0;
  } else if (p->count == 2 && first <= 1) {
    modifiers = modifiers_of_parameter(second);
  } else if (p->count == 1 && (first <= 1 || !is_csi)) {
    modifiers = modifiers_of_parameter(first);
  }
  return modifiers ? letter_key(final, *modifiers) : std::nullopt;
}

std::optional<std::uint16_t> terminfo_function_key(int n) {
  constexpr int keys_per_group = 12;
  constexpr std::array<unsigned, 6> group_modifiers = {
      0,
      modifier::shift,
      modifier::ctrl,
      modifier::ctrl | modifier::shift,
      modifier::alt,
      modifier::alt | modifier::shift,
  };
  if (n < 1 || n > terminfo_function_keys) return std::nullopt;
  const std::size_t group = static_cast<std::size_t>((n - 1) / keys_per_group);
  const int f = (n - 1) % keys_per_group + 1;
  if (group >= group_modifiers.size()) return std::nullopt;
  return function_key(f, group_modifiers[group]);
}

std::optional<std::uint16_t> key_for_byte(std::uint8_t byte) {
  switch (byte) {
    case 0x7F:
      return key::backspace;  // DEL, what most terminals send for Backspace
    case '\n':
      return key::enter;  // a pasted line end
    default:
      break;
  }
  return key_for_ascii(byte);
}

}  // namespace host
