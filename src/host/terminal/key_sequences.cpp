#include "host/terminal/key_sequences.h"

#include <array>

#include "host/key_names.h"

namespace host {

namespace {

constexpr std::string_view csi = "\x1B[";
constexpr std::string_view ss3 = "\x1BO";

constexpr std::uint16_t make_key(int scan, int ascii) {
  return static_cast<std::uint16_t>((scan << 8) | ascii);
}

// Scan codes of F1 in the BIOS's four rows of function keys.
constexpr int f1_plain = 0x3B, f1_shift = 0x54, f1_ctrl = 0x5E, f1_alt = 0x68;
constexpr int function_keys = 10;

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

// The cursor and editing keys of the PC's grey block: their code alone and
// with Ctrl (0 where the BIOS has no Ctrl form and gives the plain key).
struct EditingKey {
  std::uint16_t plain;
  std::uint16_t with_ctrl;
};
constexpr EditingKey key_up{0x4800, 0}, key_down{0x5000, 0}, key_right{0x4D00, 0x7400},
    key_left{0x4B00, 0x7300}, key_home{0x4700, 0x7700}, key_end{0x4F00, 0x7500},
    key_insert{0x5200, 0}, key_delete{0x5300, 0}, key_page_up{0x4900, 0x8400},
    key_page_down{0x5100, 0x7600};

// Keys sent as CSI or SS3 and a final letter, with modifiers as CSI 1;m X.
struct LetterKey {
  char final;
  EditingKey key;
};
constexpr std::array<LetterKey, 6> letter_keys = {{
    {'A', key_up},
    {'B', key_down},
    {'C', key_right},
    {'D', key_left},
    {'H', key_home},
    {'F', key_end},
}};

// Keys sent as CSI n ~ (1 and 4 by the Linux console and VT220s, 7 and 8 by
// rxvt).
struct NumberedKey {
  int number;
  EditingKey key;
};
constexpr std::array<NumberedKey, 8> numbered_keys = {{
    {1, key_home},
    {2, key_insert},
    {3, key_delete},
    {4, key_end},
    {5, key_page_up},
    {6, key_page_down},
    {7, key_home},
    {8, key_end},
}};

// rxvt's Shift-arrows (CSI a..d) and Ctrl-arrows (SS3 a..d).
constexpr std::string_view rxvt_arrow_finals = "abcd";
constexpr std::array<EditingKey, 4> rxvt_arrows = {key_up, key_down, key_right, key_left};

// The application keypad (SS3 p..y and friends) as the PC's keypad reports
// its keys with Num Lock on: the keypad's own scan codes.
struct KeypadKey {
  char final;
  std::uint16_t key_code;
};
constexpr std::array<KeypadKey, 16> keypad_keys = {{
    {'p', 0x5230},  // 0
    {'q', 0x4F31},  // 1
    {'r', 0x5032},  // 2
    {'s', 0x5133},  // 3
    {'t', 0x4B34},  // 4
    {'u', 0x4C35},  // 5
    {'v', 0x4D36},  // 6
    {'w', 0x4737},  // 7
    {'x', 0x4838},  // 8
    {'y', 0x4939},  // 9
    {'m', 0x4A2D},  // -
    {'k', 0x4E2B},  // +
    {'j', 0x372A},  // *
    {'o', 0x352F},  // /
    {'n', 0x532E},  // .
    {'M', 0x1C0D},  // Enter
}};

constexpr std::uint16_t shift_tab = 0x0F00;

std::uint16_t editing_key(const EditingKey& key, unsigned modifiers) {
  if ((modifiers & modifier::ctrl) && key.with_ctrl) return key.with_ctrl;
  return key.plain;
}

unsigned modifiers_of_parameter(int m) {
  return static_cast<unsigned>(m - 1);
}

// The PC key of a VT220 function number's index (0 for F1) on this family of
// terminals, or nothing: F11 and F12 do not reach the program.
std::optional<std::uint16_t> vt_function_key(std::size_t index, unsigned modifiers,
                                             TerminalFamily family) {
  const int f = static_cast<int>(index) + 1;
  if (f <= function_keys) return function_key(f, modifiers);
  // Shift-F1 is F11 to rxvt and F13 to the Linux console.
  const int shifted = family == TerminalFamily::rxvt ? f - 10 : f - 12;
  if (shifted < 1 || shifted > function_keys) return std::nullopt;
  return function_key(shifted, modifiers | modifier::shift);
}

void add_xterm_modified(std::vector<KeySequence>& table, std::string_view prefix,
                        std::string_view suffix, auto key_for_modifiers) {
  for (int m = first_modifier_parameter; m <= last_modifier_parameter; ++m) {
    table.push_back({std::string(prefix) + std::to_string(m) + std::string(suffix),
                     key_for_modifiers(modifiers_of_parameter(m))});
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
    table.push_back({std::string(csi) + final, k.key.plain});
    table.push_back({std::string(ss3) + final, k.key.plain});
    add_xterm_modified(table, std::string(csi) + "1;", final,
                       [&](unsigned mods) { return editing_key(k.key, mods); });
  }
  for (const NumberedKey& k : numbered_keys) {
    const std::string number = std::string(csi) + std::to_string(k.number);
    for (const RxvtSuffix& s : rxvt_suffixes) {
      table.push_back({number + s.suffix, editing_key(k.key, s.modifiers)});
    }
    add_xterm_modified(table, number + ';', "~",
                       [&](unsigned mods) { return editing_key(k.key, mods); });
  }
  for (std::size_t i = 0; i < rxvt_arrow_finals.size(); ++i) {
    table.push_back({std::string(csi) + rxvt_arrow_finals[i], rxvt_arrows[i].plain});
    table.push_back(
        {std::string(ss3) + rxvt_arrow_finals[i], editing_key(rxvt_arrows[i], modifier::ctrl)});
  }
  table.push_back({std::string(csi) + 'Z', shift_tab});
}

void add_keypad(std::vector<KeySequence>& table) {
  for (const KeypadKey& k : keypad_keys) table.push_back({std::string(ss3) + k.final, k.key_code});
}

}  // namespace

std::uint16_t function_key(int number, unsigned modifiers) {
  int f1 = f1_plain;
  if (modifiers & (modifier::alt | modifier::meta)) {
    f1 = f1_alt;
  } else if (modifiers & modifier::ctrl) {
    f1 = f1_ctrl;
  } else if (modifiers & modifier::shift) {
    f1 = f1_shift;
  }
  return make_key(f1 + number - 1, 0);
}

std::uint16_t with_alt(std::uint16_t key_code) {
  const int scan = key_code >> 8, ascii = key_code & 0xFF;
  for (int f1 : {f1_plain, f1_shift, f1_ctrl}) {
    if (ascii == 0 && scan >= f1 && scan < f1 + function_keys) {
      return make_key(f1_alt + scan - f1, 0);
    }
  }
  switch (key_code) {
    case 0x011B:
      return 0x0100;  // Alt-Esc
    case 0x0F09:
      return 0xA500;  // Alt-Tab
    case 0x0C2D:
    case 0x0C5F:
      return 0x8200;  // Alt-minus
    case 0x0D3D:
    case 0x0D2B:
      return 0x8300;  // Alt-equals
    default:
      break;
  }
  // Alt with a key of the main block gives its scan code alone.
  if (ascii != 0) return make_key(scan, 0);
  return key_code;
}

TerminalFamily family_for_term(std::string_view term) {
  return term.starts_with("rxvt") ? TerminalFamily::rxvt : TerminalFamily::standard;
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
  if (group >= group_modifiers.size() || f > function_keys) return std::nullopt;
  return function_key(f, group_modifiers[group]);
}

std::optional<std::uint16_t> key_for_byte(std::uint8_t byte) {
  switch (byte) {
    case 0x7F:
      return 0x0E08;  // DEL, what most terminals send for Backspace
    case '\n':
      return 0x1C0D;  // a pasted line end
    case 0x00:
      return 0x0300;  // Ctrl-@ (Ctrl-Space)
    case 0x1C:
      return 0x2B1C;  // Ctrl-backslash
    case 0x1D:
      return 0x1B1D;  // Ctrl-]
    case 0x1E:
      return 0x071E;  // Ctrl-^
    case 0x1F:
      return 0x0C1F;  // Ctrl-_
    default:
      break;
  }
  return key_for_ascii(byte);
}

}  // namespace host
