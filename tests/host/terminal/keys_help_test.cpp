#include "host/terminal/keys_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard_codes.h"
#include "support/text_file.h"

namespace {

namespace key = pc::key;

using test_support::lines_of;

// A few names of a program's own, the longest a chart column takes among
// them; every other key does nothing.
const char* some_names(std::uint16_t code) {
  if (code == key::f(5)) return "Inc";
  if (code == key::shift_f(5)) return "Dec";
  if (code == key::alt_f(5)) return "RorB";
  if (code == key::shift_f(1)) return "Leave";
  if (code == key::ctrl_f(1)) return "SCod";
  if (code == key::f(10)) return "1-3";
  if (code == key::alt_f(10)) return "Sum";
  return nullptr;
}

// --help's chart is the names it is given, key by key, in columns of the
// key alone, with Shift, Alt and Ctrl; a key without a name leaves its
// place blank.
TEST(KeysHelp, TheChartIsMadeFromTheProgramsNames) {
  const std::vector<std::string> lines = lines_of(host::terminal_keys_help(some_names));
  ASSERT_GT(lines.size(), 11u);
  EXPECT_EQ(lines[0], "Keys:");
  EXPECT_EQ(lines[1], "              S-F1  Leave               C-F1  SCod (a key's code)");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[5], "  F5  Inc     S-F5  Dec    A-F5  RorB");
  EXPECT_EQ(lines[10], "  F10 1-3                  A-F10 Sum");
  EXPECT_NE(lines[11].find("Enter"), std::string::npos) << lines[11];
  // The quit key's name where the text gives an example of it.
  EXPECT_NE(host::terminal_keys_help(some_names).find("Esc s 1 is S-F1 (Leave)."),
            std::string::npos);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
}

}  // namespace
