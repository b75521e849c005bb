// The one table of PC key codes against the PC/AT BIOS's own values, key by
// key and modifier by modifier, through interrupt 16h as the program reads
// them.
#include "pc/keyboard_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "pc/machine.h"
#include "support/bios_key_codes.h"

namespace {

namespace key = pc::key;
using test_support::bios_rows;
using test_support::BiosRow;

// What function 00h gives for one code pushed into the buffer: "XXXX", or
// "----" when the table has no code, or "(XXXX)" when 00h discards the code
// (XXXX as function 10h would report it).
std::string through_function_00h(const std::optional<key::Code>& code) {
  if (!code) return "----";
  constexpr key::Code after = 0x1E61;  // proves that 00h went past the code
  pc::Machine m;
  m.push_key(*code);
  m.push_key(after);
  pc::RegisterBlock r;
  r.set_ah(0x00);
  m.software_interrupt(0x16, r);
  char text[8];
  if (r.ax == *code && m.pending_keys() == 1) {
    std::snprintf(text, sizeof text, "%04X", unsigned{*code});
    return text;
  }
  if (r.ax != after || !key::enhanced_only(*code)) return "wrong";
  const key::Code reported =
      key::ascii_of(*code) == key::enhanced_marker ? key::make(key::scan_of(*code), 0) : *code;
  std::snprintf(text, sizeof text, "(%04X)", unsigned{reported});
  return text;
}

class KeyTable : public testing::TestWithParam<BiosRow> {};

TEST_P(KeyTable, EveryModifierGivesTheBiosCode) {
  const BiosRow& row = GetParam();
  const key::PcKey& k = key::labelled(row.label);
  std::string got;
  for (key::Modifier m : key::modifiers) {
    got += (got.empty() ? "" : " ") + through_function_00h(k.with(m));
  }
  EXPECT_EQ(got, row.codes);
}

INSTANTIATE_TEST_SUITE_P(UsKeyboard, KeyTable, testing::ValuesIn(bios_rows),
                         [](const testing::TestParamInfo<BiosRow>& info) {
                           return test_support::test_name_of(info.param.label);
                         });

// Every key of the table is checked above, and none twice.
TEST(KeyTable, TheBiosRowsCoverTheWholeTable) {
  EXPECT_EQ(std::size(bios_rows), std::size(key::keyboard));
  for (const key::PcKey& k : key::keyboard) {
    int rows = 0;
    for (const BiosRow& row : bios_rows) rows += k.label == row.label;
    EXPECT_EQ(rows, 1) << k.label;
  }
}

TEST(KeyTable, NamedKeysReadFromTheTable) {
  EXPECT_EQ(key::f(1), 0x3B00);
  EXPECT_EQ(key::f(10), 0x4400);
  EXPECT_EQ(key::shift_f(1), 0x5400);
  EXPECT_EQ(key::ctrl_f(2), 0x5F00);
  EXPECT_EQ(key::alt_f(10), 0x7100);
  EXPECT_EQ(key::enter, 0x1C0D);
  EXPECT_EQ(key::escape, 0x011B);
  EXPECT_EQ(key::shift_tab, 0x0F00);
}

// A character is typed by the main block's key, alone or with Shift; control
// characters by Ctrl with a letter before any other key.
TEST(KeyTable, CharactersComeFromTheMainBlock) {
  struct Case {
    unsigned char ch;
    std::optional<key::Code> code;
  };
  for (const Case& c :
       {Case{'*', 0x092A}, Case{'+', 0x0D2B}, Case{'/', 0x352F}, Case{'1', 0x0231},
        Case{'\r', 0x1C0D}, Case{0x0A, 0x240A}, Case{0x1B, 0x011B}, Case{0x00, 0x0300},
        Case{0x1E, 0x071E}, Case{0x7F, std::nullopt}, Case{0xF0, std::nullopt}}) {
    EXPECT_EQ(key::for_char(c.ch), c.code) << int{c.ch};
  }
}

}  // namespace
