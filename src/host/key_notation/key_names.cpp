#include "host/key_notation/key_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <vector>

#include "pc/keyboard_codes.h"

namespace host {

namespace {

namespace key = pc::key;

// Keys named by their label, alone only. Space is here so that its name is
// never a blank, which a key script could not hold as a token.
struct NamedKey {
  std::string_view name;
  key::Code code;
};
constexpr NamedKey named_keys[] = {
    {"Enter", key::enter}, {"Backspace", key::backspace}, {"Esc", key::escape},
    {"Tab", key::tab},     {"Space", key::space},
};

// F1-F10 alone and with a modifier, as "F1", "S-F1", "C-F1" and "A-F1".
struct FunctionKeyPrefix {
  std::string_view prefix;
  key::Modifier modifier;
};
constexpr FunctionKeyPrefix function_key_prefixes[] = {
    {"", key::Modifier::plain},
    {"S-", key::Modifier::shift},
    {"C-", key::Modifier::ctrl},
    {"A-", key::Modifier::alt},
};
constexpr int function_keys = 10;

// The codes of F1-F10 in the order of the prefixes, looked up once.
struct FunctionKeyName {
  const FunctionKeyPrefix* row;
  int number;
  key::Code code;
};
constexpr auto function_key_names = [] {
  std::array<FunctionKeyName, std::size(function_key_prefixes) * function_keys> names{};
  std::size_t i = 0;
  for (const FunctionKeyPrefix& row : function_key_prefixes) {
    for (int number = 1; number <= function_keys; ++number) {
      names[i++] = {&row, number, key::function(number, row.modifier)};
    }
  }
  return names;
}();

// The US keyboard's code of each ASCII character, looked up once.
constexpr auto ascii_codes = [] {
  std::array<std::optional<key::Code>, 0x80> codes{};
  for (std::size_t ch = 0; ch < codes.size(); ++ch) {
    codes[ch] = key::for_char(static_cast<unsigned char>(ch));
  }
  return codes;
}();

constexpr std::string_view hex_prefix = "key:";
constexpr int hex_digits = 4;

// Characters that a key script reads as its own syntax (comment, text,
// brackets). Their keys are named key:XXXX so that every name key_name gives
// is also a script token.
constexpr bool is_script_syntax(char ch) {
  return ch == '#' || ch == '"' || ch == '[' || ch == ']';
}

bool is_printable(unsigned char ch) {
  return ch >= 0x20 && ch <= 0x7E;
}

// Names of more than one character are told apart without regard to case:
// no two of them differ only in case.
char lower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
bool starts_with_name(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && same_name(name.substr(0, prefix.size()), prefix);
}

// Other programs' names for keys, and for the modifiers of the F-keys: only
// to suggest ours.
struct Synonym {
  std::string_view theirs, ours;
};
constexpr Synonym whole_synonyms[] = {
    {"Return", "Enter"}, {"Escape", "Esc"}, {"BSpace", "Backspace"},
    {"BS", "Backspace"}, {"F0", "F10"},  // the help page's name of F10
};
constexpr Synonym prefix_synonyms[] = {{"Shift-", "S-"}, {"Ctrl-", "C-"}, {"Control-", "C-"},
                                       {"Alt-", "A-"},   {"M-", "A-"},    {"Meta-", "A-"}};

// The other keys of the table that a word names, alone or after a prefix
// (Up, S-Tab, C-Left, C-PrtSc), and the keys of the main block after C- or
// A- (A-1, C-a, A-=): every combination for which interrupt 16h functions
// 00h and 01h return a code. What only the enhanced keyboard reports (F11,
// A-Esc) is named by code, as it never reaches the program. The grey keys
// name the cursor codes; the keypad's keys, whose codes they share or which
// depend on Num Lock, are named by code. `]` would end a script's word, so
// its key with a prefix is named by code too.
struct WordName {
  std::string name;
  key::Code code;
};
const std::vector<WordName>& word_names() {
  static const std::vector<WordName> names = [] {
    std::vector<WordName> list;
    for (const FunctionKeyPrefix& row : function_key_prefixes) {
      for (const key::PcKey& k : key::keyboard) {
        if (k.label.starts_with("Keypad")) continue;
        const auto code = k.with(row.modifier);
        if (!code || key::enhanced_only(*code)) continue;
        std::string word(k.label);
        if (word.size() == 1) {
          // A character key only with Ctrl or Alt: alone or with Shift it is
          // named by its character.
          if (row.modifier == key::Modifier::plain || row.modifier == key::Modifier::shift ||
              word == "]") {
            continue;
          }
          word[0] = lower(word[0]);
        }
        list.push_back({std::string(row.prefix) + word, *code});
      }
    }
    return list;
  }();
  return names;
}

// C- or A- and one character: the key that types the character, with that
// modifier (A-1 and A-! are both Alt-1, 7800h), where the BIOS gives the
// program a code for it. S- takes function and grey keys only: a character
// with Shift is the character it types (Q, !).
std::optional<std::uint16_t> parse_modified_character(std::string_view name) {
  for (const FunctionKeyPrefix& row : function_key_prefixes) {
    if (row.modifier == key::Modifier::plain || row.modifier == key::Modifier::shift ||
        name.size() != row.prefix.size() + 1) {
      continue;
    }
    if (!starts_with_name(name, row.prefix)) continue;
    const auto code = key::for_char(static_cast<unsigned char>(name.back()));
    if (!code || !is_printable(key::ascii_of(*code)) || name.back() == ' ') return std::nullopt;
    const auto found = key::giving(*code);
    if (!found) return std::nullopt;
    const auto modified = found->key->with(row.modifier);
    if (!modified || key::enhanced_only(*modified)) return std::nullopt;
    return modified;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_word_name(std::string_view name) {
  for (const WordName& word : word_names()) {
    if (same_name(name, word.name)) return word.code;
  }
  return std::nullopt;
}

// [prefix]F1 to [prefix]F10, told apart in a few comparisons (a key script
// names a key in every word), the code from the table made at compile time.
std::optional<std::uint16_t> parse_function_key(std::string_view name) {
  std::size_t row = 0;  // no prefix
  if (name.size() > 2 && name[1] == '-') {
    for (row = 1; row < std::size(function_key_prefixes); ++row) {
      if (lower(name[0]) == lower(function_key_prefixes[row].prefix[0])) break;
    }
    if (row == std::size(function_key_prefixes)) return std::nullopt;
    name.remove_prefix(2);
  }
  if (name.size() < 2 || name.size() > 3 || lower(name[0]) != 'f') return std::nullopt;
  int number = 0;
  if (name.size() == 2 && name[1] >= '1' && name[1] <= '9') {
    number = name[1] - '0';
  } else if (name.size() == 3 && name[1] == '1' && name[2] == '0') {
    number = 10;
  } else {
    return std::nullopt;
  }
  return function_key_names[row * function_keys + static_cast<std::size_t>(number - 1)].code;
}

std::optional<std::uint16_t> parse_hex_code(std::string_view digits) {
  if (digits.empty() || digits.size() > hex_digits) return std::nullopt;
  std::uint16_t code = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, code, 16);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return code;
}

}  // namespace

std::optional<std::uint16_t> parse_key_name(std::string_view name) {
  if (name.size() == 1) {
    // A blank cannot be a token: the space bar is "Space".
    const auto ch = static_cast<unsigned char>(name[0]);
    if (ch == ' ' || !is_printable(ch)) return std::nullopt;
    return key_for_ascii(ch);
  }
  // The names most scripts are made of first; no other name has their form.
  if (const auto code = parse_function_key(name)) return code;
  for (const NamedKey& key : named_keys) {
    if (same_name(name, key.name)) return key.code;
  }
  if (starts_with_name(name, hex_prefix)) return parse_hex_code(name.substr(hex_prefix.size()));
  if (const auto code = parse_modified_character(name)) return code;
  return parse_word_name(name);
}

std::size_t name_distance(std::string_view a, std::string_view b) {
  // Levenshtein's distance, one row at a time.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

// S- and a character: the character Shift types with its key (S-q is Q,
// S-1 is !), which is how a script names it.
std::optional<std::string> shifted_character(std::string_view name) {
  if (name.size() != 3 || !starts_with_name(name, "S-")) return std::nullopt;
  const auto code = key::for_char(static_cast<unsigned char>(name.back()));
  const auto found = code ? key::giving(*code) : std::nullopt;
  const auto shifted = found ? found->key->with(key::Modifier::shift) : std::nullopt;
  if (!shifted || !is_printable(key::ascii_of(*shifted)) || key::ascii_of(*shifted) == ' ') {
    return std::nullopt;
  }
  return key_name(*shifted);
}

}  // namespace

std::optional<std::string> nearest_key_name(std::string_view name) {
  for (const Synonym& s : whole_synonyms) {
    if (same_name(name, s.theirs)) return std::string(s.ours);
  }
  if (const auto shifted = shifted_character(name)) return shifted;
  // Two letters are too few to tell a misspelling from something else.
  if (name.size() < 3) return std::nullopt;
  std::string ours(name);
  for (const Synonym& s : prefix_synonyms) {
    if (starts_with_name(name, s.theirs)) {
      ours = std::string(s.ours) + std::string(name.substr(s.theirs.size()));
      if (parse_key_name(ours)) return key_name(*parse_key_name(ours));
      if (const auto shifted = shifted_character(ours)) return shifted;
      break;
    }
  }
  std::vector<std::string> candidates;
  for (const NamedKey& key : named_keys) candidates.emplace_back(key.name);
  for (const FunctionKeyName& f : function_key_names) {
    candidates.push_back(std::string(f.row->prefix) + 'F' + std::to_string(f.number));
  }
  for (const WordName& word : word_names()) candidates.push_back(word.name);
  std::optional<std::string> best;
  std::size_t best_distance = max_suggestion_distance + 1;
  for (const std::string& candidate : candidates) {
    // The lengths' difference is a lower bound of the distance: a name far
    // longer than every key's (a fuzzer's, a pasted line) costs no rows.
    const std::size_t length_gap = ours.size() > candidate.size() ? ours.size() - candidate.size()
                                                                  : candidate.size() - ours.size();
    if (length_gap >= best_distance) continue;
    const std::size_t d = name_distance(ours, candidate);
    if (d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

std::string key_name(std::uint16_t key_code) {
  for (const NamedKey& key : named_keys) {
    if (key_code == key.code) return std::string(key.name);
  }
  for (const FunctionKeyName& f : function_key_names) {
    if (key_code == f.code) return std::string(f.row->prefix) + 'F' + std::to_string(f.number);
  }
  const std::uint8_t ascii = key::ascii_of(key_code);
  const char ch = static_cast<char>(ascii);
  if (ascii > 0x20 && ascii <= 0x7E && !is_script_syntax(ch) && key_for_ascii(ascii) == key_code) {
    return std::string(1, ch);
  }
  for (const WordName& word : word_names()) {
    if (key_code == word.code) return word.name;
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string name(hex_prefix);
  for (int shift = 12; shift >= 0; shift -= 4) name += digits[(key_code >> shift) & 0xF];
  return name;
}

std::optional<std::uint16_t> key_for_ascii(unsigned char ch) {
  if (ch >= ascii_codes.size()) return std::nullopt;
  return ascii_codes[ch];
}

}  // namespace host
