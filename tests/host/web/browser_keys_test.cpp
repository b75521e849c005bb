/*
 * Checks how a browser's key events become the 16-bit key codes that a PC's BIOS gives a program,
 * and which shortcuts stay with the browser. Small helpers build a BrowserKey from a
 * KeyboardEvent.code, a string of modifier letters and, for other layouts, the typed text and a
 * latched modifier. Tables of such keys then run through key_code_for and browser_keeps, and
 * single characters with a latch through key_code_for_char. One suite takes its expected codes
 * from the shared BIOS table instead of literals, so it covers a whole US keyboard.
 */
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/bios_key_codes.h"

namespace {

struct KeyCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within one instantiation. KeypadWithoutNumLock can stand in both Keys and Layouts
  // because the instantiation's name comes first.
  std::string name;
  host::BrowserKey key;
  // The scan code is in the high byte and the character in the low one: 0x1E61 is scan code 0x1E
  // with 'a' (0x61). Keys that type no character have a low byte of 0, as F1 has in 0x3B00. An
  // empty value means that the PC gets nothing from this key.
  std::optional<std::uint16_t> expected;
};

// gtest prints the parameter of a failed test through this; without it the report would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

class BrowserKeyCode : public testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeyCode, GivesThePcKeyboardsCode) {
  // Both sides are optionals, so a key without a code must give nullopt; a code of 0 would fail.
  EXPECT_EQ(host::key_code_for(GetParam().key), GetParam().expected);
}

// Describes a key by its place alone: each letter in `mods` sets one flag, in whatever order they
// come, and letters not looked for here are ignored. The key's text and latch keep their defaults,
// so these cases show what happens when the browser reports only the place. "LS" on KeyA, for
// example, is Caps Lock on with Shift held.
host::BrowserKey key(std::string_view code, std::string_view mods = "") {
  host::BrowserKey k;
  k.code = code;
  k.shift = mods.find('S') != std::string_view::npos;
  k.ctrl = mods.find('C') != std::string_view::npos;
  k.alt = mods.find('A') != std::string_view::npos;
  // L and N are lock states rather than held keys, which is why they can be combined with Shift to
  // cancel it or be cancelled by it.
  k.caps_lock = mods.find('L') != std::string_view::npos;
  k.num_lock = mods.find('N') != std::string_view::npos;
  return k;
}

// The rows pin down how modifiers combine. Caps Lock and Shift cancel out on a letter, so both
// together give 'a' again, while Caps Lock leaves a digit alone. Shift likewise undoes Num Lock on
// the keypad: 0x4737 becomes 0x4700. Ctrl turns a letter into its number in the alphabet, so Z,
// the 26th, ends in 0x1A. When several are held, Alt wins over Ctrl and Shift, and Ctrl over
// Shift.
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
  // A character already implies its key and Shift state, and the latch is then added. 'w' and 'W'
  // with Ctrl both give 0x1117, as W is the 23rd letter (0x17) whatever its case. Shift turns 'w'
  // into 'W' (0x57) but leaves '%' as it is. Ctrl makes Enter a line feed (0x0A) and Backspace a
  // DEL (0x7F), yet a DEL given as the character belongs to no key.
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
    // The cast matters for characters from 0x80, which would turn negative where char is signed.
    // All rows share one test, so the message gives character and latch as numbers to tell which
    // row failed.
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
  // Labels whose code cannot be built by the rules below must be listed here, because an unlisted
  // label passes through them without an error and yields a code that no browser sends.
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
  // The table is searched before the rules because some labels fit both: "Keypad -" must become
  // NumpadSubtract, where the prefix rule would make "Numpad-".
  for (const Named& n : named) {
    if (n.label == label) return std::string(n.code);
  }
  if (label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z') return "Key" + std::string(label);
  if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') return "Digit" + std::string(label);
  // The prefix with its space is 7 characters long, so "Keypad 7" leaves "7" and gives Numpad7.
  if (label.starts_with("Keypad ")) return "Numpad" + std::string(label.substr(7));
  return std::string(label);  // F1 ... F12
}

// Every key of the US keyboard with each modifier (Num Lock and Caps Lock
// off) gives what the PC/AT BIOS gives the program, or nothing for the
// browser to keep where the program would read nothing.
class WholeKeyboard : public testing::TestWithParam<test_support::BiosRow> {};

TEST_P(WholeKeyboard, EveryModifierGivesWhatTheProgramReadsOnAPc) {
  const test_support::BiosRow& row = GetParam();
  // Indexed by the numeric value of Modifier, so the order has to match the enum: nothing, Shift,
  // Ctrl, Alt. If the enum's order changes, this list must change with it, or each key is pressed
  // with one modifier and compared with the code for another.
  constexpr std::string_view held[] = {"", "S", "C", "A"};
  for (pc::key::Modifier m : pc::key::modifiers) {
    const auto index = static_cast<std::size_t>(m);
    // The row's label goes through dom_code_of to become the browser's name for the key, while
    // program_reads looks up the expected code from the same row. A label translated wrongly there
    // shows up here as a wrong or absent code.
    EXPECT_EQ(host::key_code_for(key(dom_code_of(row.label), held[index])),
              test_support::program_reads(row, m))
        << test_support::modifier_name(m);
  }
}

// Each row of the table is a test of its own and goes through all the modifiers, so a failure
// names the key in the test and the modifier in the message.
INSTANTIATE_TEST_SUITE_P(UsKeyboard, WholeKeyboard, testing::ValuesIn(test_support::bios_rows),
                         [](const testing::TestParamInfo<test_support::BiosRow>& info) {
                           // Labels such as "Keypad ." or "[" hold characters that gtest does not
                           // accept in a test name, so they are converted first.
                           return test_support::test_name_of(info.param.label);
                         });

// A keydown of another layout: the key at `code` types `typed`.
host::BrowserKey typed(std::string_view code, std::string_view typed, std::string_view mods = "") {
  // Place and typed text are set apart because they disagree on other layouts. With code KeyQ and
  // text "a", as on an AZERTY keyboard, the expected code is 0x1E61, that of the US A key, and not
  // Q's. Keypad keys still go by their place: Numpad7 typing "7" gives 0x4737, not the 0x0837 of
  // the digit row.
  host::BrowserKey k = key(code, mods);
  k.key = typed;
  // AltGr has its own letter, G, since key() does not look for it. Windows reports AltGr as Ctrl
  // with Alt, which the cases write as "CA"; both ways of typing "@" must give 0x0340, the code of
  // Shift-2 on a US keyboard.
  k.alt_graph = mods.find('G') != std::string_view::npos;
  return k;
}

// Takes its key by value and returns it, so it can wrap typed() inside a table row. The latch is
// kept apart from the held flags: with Ctrl latched, the text "w" on KeyZ gives Ctrl-W (0x1117),
// so the layout's letter is found first and the modifier applied to it.
host::BrowserKey latched(host::BrowserKey k, pc::key::Modifier latch) {
  k.latched = latch;
  return k;
}

// What the layout types is what the PC is given: the US key for that
// character, wherever it lies on the user's keyboard.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BrowserKeyCode,
    testing::Values(KeyCase{"AzertyShiftAmpersandIsOne", typed("Digit1", "1", "S"), 0x0231},
                    KeyCase{"AzertyAmpersand", typed("Digit1", "&"), 0x0826},
                    KeyCase{"AzertyA", typed("KeyQ", "a"), 0x1E61},
                    KeyCase{"AzertyQ", typed("KeyA", "q"), 0x1071},
                    KeyCase{"AzertyShiftSemicolonIsPeriod", typed("Comma", ".", "S"), 0x342E},
                    KeyCase{"AzertyCapsLockLetter", typed("KeyQ", "A", "L"), 0x1E41},
                    KeyCase{"QwertzZ", typed("KeyY", "z"), 0x2C7A},
                    KeyCase{"QwertzY", typed("KeyZ", "y"), 0x1579},
                    KeyCase{"QwertzShiftSevenIsSlash", typed("Digit7", "/", "S"), 0x352F},
                    KeyCase{"QwertzMinusIsSharpS", typed("Minus", "\xC3\x9F"), std::nullopt},
                    KeyCase{"QwertzAltGrQIsAt", typed("KeyQ", "@", "G"), 0x0340},
                    KeyCase{"WindowsAltGrIsCtrlAlt", typed("KeyQ", "@", "CA"), 0x0340},
                    KeyCase{"CtrlAltWithoutCharacter", typed("F1", "F1", "CA"), 0x6800},
                    KeyCase{"AzertyEAcuteNoUsKey", typed("Digit2", "\xC3\xA9"), std::nullopt},
                    KeyCase{"DeadKey", typed("BracketLeft", "Dead"), std::nullopt},
                    KeyCase{"LatchedCtrlWithTheLayoutsLetter",
                            latched(typed("KeyZ", "w"), pc::key::Modifier::ctrl), 0x1117},
                    KeyCase{"LatchedAltWithAzertyA",
                            latched(typed("KeyQ", "a"), pc::key::Modifier::alt), 0x1E00},
                    KeyCase{"LatchedShiftOnAFunctionKey",
                            latched(typed("F3", "F3"), pc::key::Modifier::shift), 0x5600},
                    KeyCase{"KeypadByItsPlace", typed("Numpad7", "7", "N"), 0x4737},
                    KeyCase{"KeypadWithoutNumLock", typed("Numpad7", "Home"), 0x4700},
                    // The keypad types what its key says, whatever the
                    // browser reports of Num Lock.
                    KeyCase{"KeypadDigitNumLockSaidOff", typed("Numpad7", "7"), 0x4737},
                    KeyCase{"KeypadDigitWithShift", typed("Numpad1", "1", "S"), 0x4F31},
                    KeyCase{"KeypadMovementNumLockSaidOn", typed("Numpad7", "Home", "N"), 0x4700},
                    KeyCase{"KeypadCommaIsTheDecimalKey", typed("NumpadDecimal", ",", "N"), 0x532E},
                    KeyCase{"KeypadUnidentifiedGoesByNumLock",
                            typed("Numpad7", "Unidentified", "N"), 0x4737},
                    KeyCase{"NamedKeyByItsPlace", typed("Enter", "Enter"), 0x1C0D},
                    KeyCase{"PhoneEnterHasNoPlace", typed("", "Enter"), 0x1C0D},
                    KeyCase{"PhoneLetterHasNoPlace", typed("", "a"), 0x1E61},
                    KeyCase{"PhoneUnidentified", typed("", "Unidentified"), std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct KeepCase {
  std::string name;
  host::BrowserKey key;
  // True where the browser should act on the key itself, false where the page may take it for the
  // PC.
  bool kept;
};

std::ostream& operator<<(std::ostream& out, const KeepCase& c) {
  return out << c.name;
}

class BrowserKeeps : public testing::TestWithParam<KeepCase> {};

TEST_P(BrowserKeeps, TheBrowsersShortcutsAreItsOwn) {
  EXPECT_EQ(host::browser_keeps(GetParam().key), GetParam().kept);
}

// Neighbouring rows mark where the line runs. Ctrl-F5 stays with the browser but F5 alone goes to
// the PC; Alt-Left stays but Ctrl-Left goes; Page Down and Insert go unless a modifier makes them
// a shortcut. Tab stays in every form listed, even without a place. Ctrl with Alt that types a
// character counts as AltGr: "}" on Digit0 goes to the PC, though Ctrl with the same key is kept.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, BrowserKeeps,
    testing::Values(KeepCase{"CtrlR", typed("KeyR", "r", "C"), true},
                    KeepCase{"CtrlShiftI", typed("KeyI", "I", "CS"), true},
                    KeepCase{"CtrlMinus", typed("Minus", "-", "C"), true},
                    KeepCase{"CtrlPlus", typed("Equal", "+", "CS"), true},
                    KeepCase{"CtrlZero", typed("Digit0", "0", "C"), true},
                    KeepCase{"CtrlVWithoutKey", key("KeyV", "C"), true},
                    KeepCase{"AltD", typed("KeyD", "d", "A"), true},
                    KeepCase{"Tab", typed("Tab", "Tab"), true},
                    KeepCase{"ShiftTab", typed("Tab", "Tab", "S"), true},
                    KeepCase{"CtrlTab", typed("Tab", "Tab", "C"), true},
                    KeepCase{"PhoneTabHasNoPlace", typed("", "Tab"), true},
                    KeepCase{"CtrlPageDown", typed("PageDown", "PageDown", "C"), true},
                    KeepCase{"CtrlPageUp", typed("PageUp", "PageUp", "C"), true},
                    KeepCase{"AltLeft", typed("ArrowLeft", "ArrowLeft", "A"), true},
                    KeepCase{"ShiftInsertPastes", typed("Insert", "Insert", "S"), true},
                    KeepCase{"CtrlInsertCopies", typed("Insert", "Insert", "C"), true},
                    // Reloads past the cache.
                    KeepCase{"CtrlF5", typed("F5", "F5", "C"), true},
                    KeepCase{"CtrlShiftF5", typed("F5", "F5", "CS"), true},
                    KeepCase{"CtrlShiftR", typed("KeyR", "R", "CS"), true},
                    // The PC's.
                    KeepCase{"F5", typed("F5", "F5"), false},
                    KeepCase{"CtrlF1", typed("F1", "F1", "C"), false},
                    KeepCase{"AltF4", typed("F4", "F4", "A"), false},
                    KeepCase{"ShiftF10", typed("F10", "F10", "S"), false},
                    KeepCase{"Digit", typed("Digit1", "1"), false},
                    KeepCase{"ShiftLetter", typed("KeyA", "A", "S"), false},
                    KeepCase{"Escape", typed("Escape", "Escape"), false},
                    KeepCase{"Enter", typed("Enter", "Enter"), false},
                    KeepCase{"Backspace", typed("Backspace", "Backspace"), false},
                    KeepCase{"CtrlEnter", typed("Enter", "Enter", "C"), false},
                    KeepCase{"CtrlKeypadDigit", typed("Numpad7", "Home", "C"), false},
                    KeepCase{"CtrlArrow", typed("ArrowLeft", "ArrowLeft", "C"), false},
                    KeepCase{"PageDown", typed("PageDown", "PageDown"), false},
                    KeepCase{"Insert", typed("Insert", "Insert"), false},
                    KeepCase{"AltGrCharacter", typed("KeyQ", "@", "G"), false},
                    KeepCase{"WindowsAltGrCharacter", typed("Digit0", "}", "CA"), false}),
    [](const testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

}  // namespace
