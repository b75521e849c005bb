// The window's legend: its markers stand under the window's own columns.
#include "host/core/legend.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios_data_area.h"

namespace {

TEST(Legend, NamesTheColumnsWhereTheWindowShowsThem) {
  host::ProgramRegisters registers;
  registers.registers[0] = 0x41424344;  // "ABCD"
  registers.word = "2";
  const auto lines = host::legend_lines(registers, false);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(host::legend_rows));
  // Bit 31 over the binary column's first digit (column 35), bit 0 over its
  // last (66); hexadecimal at 70; the decimals and octal at 35, 51, 67.
  EXPECT_EQ(lines[0].substr(35, 2), "31");
  EXPECT_EQ(lines[0].substr(66, 1), "0");
  EXPECT_EQ(lines[0].substr(70, 3), "HEX");
  EXPECT_EQ(lines[0].substr(31, 3), "BIN");
  EXPECT_EQ(lines[1].substr(35, 4), "SDEC");
  EXPECT_EQ(lines[1].substr(51, 4), "UDEC");
  EXPECT_EQ(lines[1].substr(67, 3), "OCT");
  EXPECT_EQ(lines[2].substr(0, 11), "WORD #2: R2");
  EXPECT_NE(lines[3].find("R1 [ABCD]"), std::string::npos) << lines[3];
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), static_cast<std::size_t>(pc::video::columns)) << line;
  }
}

TEST(Legend, ShowsEveryByteAsAPrintableCharacter) {
  host::ProgramRegisters registers;
  registers.registers[1] = 0x1B07000A;  // ESC, BEL, NUL, LF
  EXPECT_NE(host::legend_lines(registers, false)[3].find("R2 [....]"), std::string::npos);
  const std::string glyphs = host::legend_lines(registers, true)[3];
  for (const char c : glyphs) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << glyphs;
}

}  // namespace
