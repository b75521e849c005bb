#include "host/terminal/key_sequences.h"

#include <array>
#include <utility>

#include "host/key_notation/key_names.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

constexpr std::string_view csi = "\x1B[";
constexpr std::string_view ss3 = "\x1BO";

namespace key = pc::key;

// xterm's modifier parameters 2-16 (1 + Shift + 2 Alt + 4 Ctrl + 8 Meta).
constexpr int first_modifier_parameter = 2, last_modifier_parameter = 16;

// F1-F4 as SS3 P..S, and with modifiers as CSI 1;m P..S.
constexpr std::string_view pf_finals = "PQRS";

// The VT220 numbers of CSI n ~ for F1-F20, as xterm, rxvt and the Linux
// console send them.
constexpr std::array<int, 20> vt_function_numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                                     23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// rxvt's suffixes in place of ~: $ Shift, ^ Ctrl, @ Ctrl-Shift.
struct RxvtSuffix {
  char suffix;
  unsigned modifiers;
};
constexpr std::array<RxvtSuffix, 4> rxvt_suffixes = {{
    {'~', 0},
    {'$', modifier::shift},
    {'^', modifier::ctrl},
    {'@', modifier::ctrl | modifier::shift},
}};

// The Linux console's F1-F5: ESC [ [ A .. E.
constexpr std::string_view linux_console_finals = "ABCDE";

// The grey cursor and editing keys, by their labels in the key table.
constexpr const key::PcKey &key_up = key::labelled("Up"), &key_down = key::labelled("Down"),
                           &key_right = key::labelled("Right"), &key_left = key::labelled("Left"),
                           &key_home = key::labelled("Home"), &key_end = key::labelled("End"),
                           &key_insert = key::labelled("Ins"), &key_delete = key::labelled("Del"),
                           &key_page_up = key::labelled("PgUp"),
                           &key_page_down = key::labelled("PgDn");

// Keys sent as CSI or SS3 and a final letter, with modifiers as CSI 1;m X.
struct LetterKey {
  char final;
  const key::PcKey& key;
};
constexpr LetterKey letter_keys[] = {
    {'A', key_up},   {'B', key_down}, {'C', key_right},
    {'D', key_left}, {'H', key_home}, {'F', key_end},
};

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

// rxvt's Shift-arrows (CSI a..d) and Ctrl-arrows (SS3 a..d).
constexpr std::string_view rxvt_arrow_finals = "abcd";
constexpr const key::PcKey* rxvt_arrows[] = {&key_up, &key_down, &key_right, &key_left};

// The application keypad (SS3 p..y and friends) as the PC's keypad reports
// its keys with Num Lock on: the digits are its keys with Shift.
struct KeypadKey {
  char final;
  key::Code key_code;
};
constexpr KeypadKey keypad_keys[] = {
    {'p', *key::labelled("Keypad 0").shift}, {'q', *key::labelled("Keypad 1").shift},
    {'r', *key::labelled("Keypad 2").shift}, {'s', *key::labelled("Keypad 3").shift},
    {'t', *key::labelled("Keypad 4").shift}, {'u', *key::labelled("Keypad 5").shift},
    {'v', *key::labelled("Keypad 6").shift}, {'w', *key::labelled("Keypad 7").shift},
    {'x', *key::labelled("Keypad 8").shift}, {'y', *key::labelled("Keypad 9").shift},
    {'m', *key::labelled("Keypad -").plain}, {'k', *key::labelled("Keypad +").plain},
    {'j', *key::labelled("Keypad *").plain}, {'o', *key::labelled("Keypad /").plain},
    {'n', *key::labelled("Keypad .").shift}, {'M', *key::labelled("Keypad Enter").plain},
};

// xterm's modifier bits as the BIOS ranks them; Meta counts as Alt.
key::Modifier bios_modifier(unsigned modifiers) {
  return key::ranked(modifiers & modifier::shift, modifiers & modifier::ctrl,
                     modifiers & (modifier::alt | modifier::meta));
}

std::optional<std::uint16_t> editing_key(const key::PcKey& k, unsigned modifiers) {
  return k.with(bios_modifier(modifiers));
}

unsigned modifiers_of_parameter(int m) {
  return static_cast<unsigned>(m - 1);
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

// A sequence for a key combination that has a code; one that has none (the
// BIOS ignores it) is left out and so dropped whole like any unknown one.
void add_key(std::vector<KeySequence>& table, std::string bytes, std::optional<std::uint16_t> key) {
  if (key) table.push_back({std::move(bytes), *key});
}

void add_xterm_modified(std::vector<KeySequence>& table, std::string_view prefix,
                        std::string_view suffix, auto key_for_modifiers) {
  for (int m = first_modifier_parameter; m <= last_modifier_parameter; ++m) {
    add_key(table, std::string(prefix) + std::to_string(m) + std::string(suffix),
            key_for_modifiers(modifiers_of_parameter(m)));
  }
}

void add_function_keys(std::vector<KeySequence>& table, TerminalFamily family) {
  for (std::size_t i = 0; i < pf_finals.size(); ++i) {
    const int f = static_cast<int>(i) + 1;
    const std::string final(1, pf_finals[i]);
    auto key = [f](unsigned mods) { return function_key(f, mods); };
    table.push_back({std::string(ss3) + final, key(0)});
    add_xterm_modified(table, std::string(csi) + "1;", final, key);
    add_xterm_modified(table, std::string(ss3) + "1;", final, key);
    // Konsole's older form ESC O m P, with one digit.
    for (int m = first_modifier_parameter; m <= 9; ++m) {
      table.push_back(
          {std::string(ss3) + std::to_string(m) + final, key(modifiers_of_parameter(m))});
    }
  }
  for (std::size_t i = 0; i < vt_function_numbers.size(); ++i) {
    const std::string number = std::string(csi) + std::to_string(vt_function_numbers[i]);
    for (const RxvtSuffix& s : rxvt_suffixes) {
      if (auto key = vt_function_key(i, s.modifiers, family)) {
        table.push_back({number + s.suffix, *key});
      }
    }
    for (int m = first_modifier_parameter; m <= last_modifier_parameter; ++m) {
      if (auto key = vt_function_key(i, modifiers_of_parameter(m), family)) {
        table.push_back({number + ';' + std::to_string(m) + '~', *key});
      }
    }
  }
  for (std::size_t i = 0; i < linux_console_finals.size(); ++i) {
    table.push_back({std::string(csi) + '[' + linux_console_finals[i],
                     function_key(static_cast<int>(i) + 1, 0)});
  }
}

void add_editing_keys(std::vector<KeySequence>& table) {
  for (const LetterKey& k : letter_keys) {
    const std::string final(1, k.final);
    add_key(table, std::string(csi) + final, k.key.plain);
    add_key(table, std::string(ss3) + final, k.key.plain);
    add_xterm_modified(table, std::string(csi) + "1;", final,
                       [&](unsigned mods) { return editing_key(k.key, mods); });
  }
  for (const NumberedKey& k : numbered_keys) {
    const std::string number = std::string(csi) + std::to_string(k.number);
    for (const RxvtSuffix& s : rxvt_suffixes) {
      add_key(table, number + s.suffix, editing_key(k.key, s.modifiers));
    }
    add_xterm_modified(table, number + ';', "~",
                       [&](unsigned mods) { return editing_key(k.key, mods); });
  }
  for (std::size_t i = 0; i < rxvt_arrow_finals.size(); ++i) {
    add_key(table, std::string(csi) + rxvt_arrow_finals[i], rxvt_arrows[i]->plain);
    add_key(table, std::string(ss3) + rxvt_arrow_finals[i],
            editing_key(*rxvt_arrows[i], modifier::ctrl));
  }
  table.push_back({std::string(csi) + 'Z', key::shift_tab});
}

void add_keypad(std::vector<KeySequence>& table) {
  for (const KeypadKey& k : keypad_keys) table.push_back({std::string(ss3) + k.final, k.key_code});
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

std::vector<KeySequence> builtin_key_sequences(TerminalFamily family) {
  std::vector<KeySequence> table;
  add_function_keys(table, family);
  add_editing_keys(table);
  add_keypad(table);
  return table;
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
