#include "host/web/browser_keys.h"

#include <array>

#include "pc/keyboard_codes.h"
#include "pc/utf8.h"

namespace host {

namespace {

// KeyboardEvent.code for each key of the PC's keyboard, by the key's label
// in the table of PC key codes; letters, digits and function keys follow a
// rule of their own below.
struct CodeName {
  std::string_view code;
  std::string_view label;
};
constexpr std::array<CodeName, 43> named_keys = {{
    {"Escape", "Esc"},
    {"Minus", "-"},
    {"Equal", "="},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Enter", "Enter"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"Space", "Space"},
    {"PrintScreen", "PrtSc"},
    {"Numpad0", "Keypad 0"},
    {"Numpad1", "Keypad 1"},
    {"Numpad2", "Keypad 2"},
    {"Numpad3", "Keypad 3"},
    {"Numpad4", "Keypad 4"},
    {"Numpad5", "Keypad 5"},
    {"Numpad6", "Keypad 6"},
    {"Numpad7", "Keypad 7"},
    {"Numpad8", "Keypad 8"},
    {"Numpad9", "Keypad 9"},
    {"NumpadDecimal", "Keypad ."},
    {"NumpadSubtract", "Keypad -"},
    {"NumpadAdd", "Keypad +"},
    {"NumpadMultiply", "Keypad *"},
    {"NumpadDivide", "Keypad /"},
    {"NumpadEnter", "Keypad Enter"},
    {"Home", "Home"},
    {"ArrowUp", "Up"},
    {"PageUp", "PgUp"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"End", "End"},
    {"ArrowDown", "Down"},
    {"PageDown", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
}};

// The label of the key a code names: KeyA is A, Digit1 is 1, F1 is F1.
std::string_view label_of(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return code.substr(3);
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code.substr(5);
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') return code;
  for (const CodeName& named : named_keys) {
    if (named.code == code) return named.label;
  }
  return {};
}

const pc::key::PcKey* key_labelled(std::string_view label) {
  if (label.empty()) return nullptr;
  for (const pc::key::PcKey& key : pc::key::keyboard) {
    if (key.label == label) return &key;
  }
  return nullptr;
}

bool is_letter(const pc::key::PcKey& key) {
  return key.label.size() == 1 && key.label[0] >= 'A' && key.label[0] <= 'Z';
}

// Num Lock turns the keypad's digit keys into digits, as Shift does.
bool is_keypad_digit(const pc::key::PcKey& key) {
  return key.label.starts_with("Keypad ") && key.label.size() == 8 &&
         ((key.label[7] >= '0' && key.label[7] <= '9') || key.label[7] == '.');
}

bool is_character_key(std::string_view code) {
  const pc::key::PcKey* key = key_labelled(label_of(code));
  if (!key || key->label == "Space") return key != nullptr;
  // The keys that type a character: letters, digits and punctuation.
  return key->label.size() == 1;
}

bool is_keypad(std::string_view code) {
  return code.starts_with("Numpad");
}

// The one character that `text` holds, or 0 when it holds none or more
// than one; 0x80 for a single character beyond ASCII.
unsigned char single_character(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return text.size() == 1 ? lead : 0;
  return pc::utf8::length_of(lead) == text.size() ? 0x80 : 0;
}

// AltGr: reported as such, or as Ctrl and Alt held together with a key that
// types a character (as Windows reports it).
bool alt_graph(const BrowserKey& event) {
  return event.alt_graph || (event.ctrl && event.alt && single_character(event.key) != 0);
}

}  // namespace

bool browser_keeps(const BrowserKey& event) {
  const bool ctrl = event.ctrl && !alt_graph(event);
  const bool alt = event.alt && !alt_graph(event);
  // An on-screen keyboard's key without a place goes by its name.
  const bool placed = !event.code.empty() && event.code != "Unidentified";
  const std::string_view code = placed ? event.code : event.key;
  if (code == "Tab") return true;
  if ((ctrl || alt) && (is_character_key(code) || single_character(event.key) != 0)) {
    return !is_keypad(code);
  }
  if (ctrl && (code == "PageUp" || code == "PageDown")) return true;
  // Ctrl+F5 reloads the page past its cache (Ctrl-F5 means nothing to
  // calbrix; the key bar's Ctrl latch still gives it).
  if (ctrl && code == "F5") return true;
  if (alt && code.starts_with("Arrow")) return true;
  if ((event.shift || ctrl) && code == "Insert") return true;
  return false;
}

std::optional<std::uint16_t> key_code_for(const BrowserKey& event) {
  using pc::key::Modifier;
  const bool ctrl = (event.ctrl && !alt_graph(event)) || event.latched == Modifier::ctrl;
  const bool alt = (event.alt && !alt_graph(event)) || event.latched == Modifier::alt;
  // An on-screen keyboard names no place: its keys that type no character
  // are known by their names, the same as their codes.
  const bool placed = !event.code.empty() && event.code != "Unidentified";
  const unsigned char character = single_character(event.key);
  if (character != 0 && !is_keypad(event.code)) {
    if (character >= 0x80) return std::nullopt;
    return key_code_for_char(character,
                             pc::key::ranked(event.latched == Modifier::shift, ctrl, alt));
  }
  const pc::key::PcKey* key = key_labelled(label_of(placed ? event.code : event.key));
  if (!key) return std::nullopt;
  // A dead key, or one the layout gives no character, on a key that types
  // one: the US character of that place would be a guess.
  if (!event.key.empty() && event.key != "Unidentified" && key->label.size() == 1 &&
      !is_keypad(event.code)) {
    return std::nullopt;
  }
  // Caps Lock and Num Lock reverse Shift for the keys they lock. A keypad
  // key whose `key` is a character (a digit, or the layout's decimal sign)
  // types it, one whose `key` names a movement (Home, End) moves: the
  // browser's word on Num Lock is not always right (some report it off
  // while the keypad types digits), its `key` is what the user sees.
  bool shift = event.shift;
  if (is_keypad_digit(*key) && is_keypad(event.code) && !event.key.empty() &&
      event.key != "Unidentified") {
    shift = character != 0;
  } else if ((event.caps_lock && is_letter(*key)) || (event.num_lock && is_keypad_digit(*key))) {
    shift = !shift;
  }
  shift = shift || event.latched == Modifier::shift;
  const auto code = key->with(pc::key::ranked(shift, ctrl, alt));
  if (!code || pc::key::enhanced_only(*code)) return std::nullopt;
  return code;
}

std::optional<std::uint16_t> key_code_for_char(unsigned char character, pc::key::Modifier latched) {
  using pc::key::Modifier;
  const auto typed = pc::key::for_char(character);
  if (!typed || latched == Modifier::plain) return typed;
  const auto key = pc::key::giving(*typed);
  if (!key || (latched == Modifier::shift && key->modifier != Modifier::plain)) return typed;
  const auto code = key->key->with(latched);
  if (!code || pc::key::enhanced_only(*code)) return std::nullopt;
  return code;
}

}  // namespace host
