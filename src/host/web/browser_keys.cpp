#include "host/web/browser_keys.h"

#include <array>

#include "pc/keyboard_codes.h"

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

}  // namespace

std::optional<std::uint16_t> key_code_for(const BrowserKey& event) {
  const pc::key::PcKey* key = key_labelled(label_of(event.code));
  if (!key) return std::nullopt;
  // Caps Lock and Num Lock reverse Shift for the keys they lock.
  bool shift = event.shift;
  if ((event.caps_lock && is_letter(*key)) || (event.num_lock && is_keypad_digit(*key))) {
    shift = !shift;
  }
  const auto code = key->with(pc::key::ranked(shift, event.ctrl, event.alt));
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
