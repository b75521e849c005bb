#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/bios_key_codes.h"

namespace {

struct KeyCase {
  std::string name;
  host::BrowserKey key;
  std::optional<std::uint16_t> expected;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

class BrowserKeyCode : public testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeyCode, GivesThePcKeyboardsCode) {
  EXPECT_EQ(host::key_code_for(GetParam().key), GetParam().expected);
}

host::BrowserKey key(std::string_view code, std::string_view mods = "") {
  host::BrowserKey k;
  k.code = code;
  k.shift = mods.find('S') != std::string_view::npos;
  k.ctrl = mods.find('C') != std::string_view::npos;
  k.alt = mods.find('A') != std::string_view::npos;
  k.caps_lock = mods.find('L') != std::string_view::npos;
  k.num_lock = mods.find('N') != std::string_view::npos;
  return k;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeyCode,
    testing::Values(
        KeyCase{"LetterAlone", key("KeyA"), 0x1E61},
        KeyCase{"LetterShift", key("KeyA", "S"), 0x1E41},
        KeyCase{"LetterCapsLock", key("KeyA", "L"), 0x1E41},
        KeyCase{"LetterCapsLockShift", key("KeyA", "LS"), 0x1E61},
        KeyCase{"LetterCtrl", key("KeyZ", "C"), 0x2C1A},
        KeyCase{"LetterAlt", key("KeyQ", "A"), 0x1000},
        KeyCase{"DigitAlone", key("Digit7"), 0x0837},
        KeyCase{"DigitShift", key("Digit5", "S"), 0x0625},
        KeyCase{"DigitCapsLockStaysDigit", key("Digit1", "L"), 0x0231},
        KeyCase{"AltShiftDigitIsAltDigit", key("Digit1", "AS"), 0x7800},
        KeyCase{"AltZero", key("Digit0", "A"), 0x8100}, KeyCase{"F1", key("F1"), 0x3B00},
        KeyCase{"ShiftF1", key("F1", "S"), 0x5400}, KeyCase{"CtrlF2", key("F2", "C"), 0x5F00},
        KeyCase{"AltF4", key("F4", "A"), 0x6B00}, KeyCase{"AltOverCtrl", key("F10", "CA"), 0x7100},
        KeyCase{"CtrlOverShift", key("F1", "SC"), 0x5E00}, KeyCase{"Enter", key("Enter"), 0x1C0D},
        KeyCase{"Escape", key("Escape"), 0x011B}, KeyCase{"Backspace", key("Backspace"), 0x0E08},
        KeyCase{"Space", key("Space"), 0x3920}, KeyCase{"MinusShift", key("Minus", "S"), 0x0C5F},
        KeyCase{"Backslash", key("Backslash"), 0x2B5C},
        KeyCase{"KeypadWithoutNumLock", key("Numpad7"), 0x4700},
        KeyCase{"KeypadNumLock", key("Numpad7", "N"), 0x4737},
        KeyCase{"KeypadNumLockShift", key("Numpad7", "NS"), 0x4700},
        KeyCase{"KeypadMinusIgnoresNumLock", key("NumpadSubtract", "N"), 0x4A2D},
        KeyCase{"ArrowUp", key("ArrowUp"), 0x4800},
        // Codes only the enhanced keyboard's BIOS calls return: the browser
        // keeps them.
        KeyCase{"F11", key("F11"), std::nullopt}, KeyCase{"F12", key("F12"), std::nullopt},
        KeyCase{"AltTab", key("Tab", "A"), std::nullopt},
        // No code with this modifier on a PC.
        KeyCase{"CtrlDigit", key("Digit1", "C"), std::nullopt},
        // Not keys of the PC's keyboard.
        KeyCase{"ShiftAlone", key("ShiftLeft", "S"), std::nullopt},
        KeyCase{"Meta", key("MetaLeft"), std::nullopt}, KeyCase{"Fn", key("Fn"), std::nullopt},
        KeyCase{"Unidentified", key("Unidentified"), std::nullopt},
        KeyCase{"Empty", key(""), std::nullopt}, KeyCase{"KeyLowerCase", key("Keya"), std::nullopt},
        KeyCase{"F13", key("F13"), std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A phone's character with the key bar's latch, as the key that types it
// with the latched modifier held.
TEST(BrowserCharKeyCode, TheLatchIsHeldWithTheKeyThatTypesTheCharacter) {
  using pc::key::Modifier;
  struct Case {
    char character;
    Modifier latched;
    std::optional<std::uint16_t> expected;
  };
  const Case cases[] = {
      {'w', Modifier::plain, 0x1177},
      {'W', Modifier::plain, 0x1157},
      {'w', Modifier::ctrl, 0x1117},
      {'W', Modifier::ctrl, 0x1117},
      {'w', Modifier::alt, 0x1100},
      {'w', Modifier::shift, 0x1157},
      {'%', Modifier::shift, 0x0625},  // already shifted
      {'%', Modifier::plain, 0x0625},
      {'5', Modifier::alt, 0x7C00},
      {'\r', Modifier::ctrl, 0x1C0A},
      {'\b', Modifier::ctrl, 0x0E7F},
      // No code on the PC: Ctrl with 5, a character no key types.
      {'5', Modifier::ctrl, std::nullopt},
      {'\x7f', Modifier::plain, std::nullopt},
      // Alt with Backspace only on the enhanced keyboard's BIOS calls.
      {'\b', Modifier::alt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::key_code_for_char(static_cast<unsigned char>(c.character), c.latched),
              c.expected)
        << "character " << int(c.character) << " latch " << int(c.latched);
  }
}

// KeyboardEvent.code of each key of a US keyboard, by the label on the key.
std::string dom_code_of(std::string_view label) {
  struct Named {
    std::string_view label, code;
  };
  constexpr Named named[] = {
      {"Esc", "Escape"},
      {"-", "Minus"},
      {"=", "Equal"},
      {"Backspace", "Backspace"},
      {"Tab", "Tab"},
      {"[", "BracketLeft"},
      {"]", "BracketRight"},
      {"Enter", "Enter"},
      {";", "Semicolon"},
      {"'", "Quote"},
      {"`", "Backquote"},
      {"\\", "Backslash"},
      {",", "Comma"},
      {".", "Period"},
      {"/", "Slash"},
      {"Space", "Space"},
      {"PrtSc", "PrintScreen"},
      {"Keypad .", "NumpadDecimal"},
      {"Keypad -", "NumpadSubtract"},
      {"Keypad +", "NumpadAdd"},
      {"Keypad *", "NumpadMultiply"},
      {"Keypad /", "NumpadDivide"},
      {"Keypad Enter", "NumpadEnter"},
      {"Home", "Home"},
      {"Up", "ArrowUp"},
      {"PgUp", "PageUp"},
      {"Left", "ArrowLeft"},
      {"Right", "ArrowRight"},
      {"End", "End"},
      {"Down", "ArrowDown"},
      {"PgDn", "PageDown"},
      {"Ins", "Insert"},
      {"Del", "Delete"},
  };
  for (const Named& n : named) {
    if (n.label == label) return std::string(n.code);
  }
  if (label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z') return "Key" + std::string(label);
  if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') return "Digit" + std::string(label);
  if (label.starts_with("Keypad ")) return "Numpad" + std::string(label.substr(7));
  return std::string(label);  // F1 ... F12
}

// Every key of the US keyboard with each modifier (Num Lock and Caps Lock
// off) gives what the PC/AT BIOS gives the program, or nothing for the
// browser to keep where the program would read nothing.
class WholeKeyboard : public testing::TestWithParam<test_support::BiosRow> {};

TEST_P(WholeKeyboard, EveryModifierGivesWhatTheProgramReadsOnAPc) {
  const test_support::BiosRow& row = GetParam();
  constexpr std::string_view held[] = {"", "S", "C", "A"};
  for (pc::key::Modifier m : pc::key::modifiers) {
    const auto index = static_cast<std::size_t>(m);
    EXPECT_EQ(host::key_code_for(key(dom_code_of(row.label), held[index])),
              test_support::program_reads(row, m))
        << test_support::modifier_name(m);
  }
}

INSTANTIATE_TEST_SUITE_P(UsKeyboard, WholeKeyboard, testing::ValuesIn(test_support::bios_rows),
                         [](const testing::TestParamInfo<test_support::BiosRow>& info) {
                           return test_support::test_name_of(info.param.label);
                         });

}  // namespace
