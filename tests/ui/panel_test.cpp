// The register panel: every cell and attribute of the start-up picture, the
// highlight of the current word, the status line's character and attribute
// sample, and what the panel leaves alone.
#include "ui/panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/direct_screen.h"
#include "core/register_file.h"
#include "panel_fixture.h"

namespace {

using ui_test::PanelFixture;

// Panel rows 1-11, columns 1-43, as the window shows them at start-up.
// \xFE is the attribute sample glyph.
const char* const startup_chars[] = {
    "00000000000000000000000000000000   00000000",    "00000000000000000000000000000000   00000000",
    "00000000000000000000000000000000   00000000",    "                                           ",
    "+0000000000     0000000000      00000000000",    "+0000000000     0000000000      00000000000",
    "+0000000000     0000000000      00000000000",    "                                           ",
    " BASE:16   WORD #1   CHAR[ ][\xFE]   FUNC:    ", "                                           ",
    "                                           ",
};

// The same cells' attributes, one hexadecimal digit each: word 1 bright,
// binary and hexadecimal digits in alternating groups of four, the status
// values in 0Ch, the sample glyph in the low byte 00h, cleared cells 07h.
const char* const startup_attrs[] = {
    "FFFF7777FFFF7777FFFF7777FFFF7777666"
    "7777FFFF",
    "EEEE6666EEEE6666EEEE6666EEEE6666666"
    "6666EEEE",
    "EEEE6666EEEE6666EEEE6666EEEE6666666"
    "6666EEEE",
    "7777777777777777777777777777777777777777777",
    "77777777777"
    "66666"
    "7777777777"
    "666666"
    "77777777777",
    "66666666666"
    "66666"
    "6666666666"
    "666666"
    "66666666666",
    "66666666666"
    "66666"
    "6666666666"
    "666666"
    "66666666666",
    "7777777777777777777777777777777777777777777",
    "666666"
    "CC"
    "666666666"
    "C"
    "666666666"
    "66"
    "0"
    "666666666"
    "CCCC",
    "7777777777777777777777777777777777777777777",
    "7777"
    "6666666666666666666666666666666666666"
    "77",
};

int hex_digit(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

TEST_F(PanelFixture, StartUpPictureCellForCell) {
  ui::draw_panel();
  for (int row = 1; row <= 11; ++row) {
    ASSERT_EQ(std::strlen(startup_chars[row - 1]), 43u);
    ASSERT_EQ(std::strlen(startup_attrs[row - 1]), 43u);
    EXPECT_EQ(panel_text(row, 1, 43), startup_chars[row - 1]) << "row " << row;
    for (int col = 1; col <= 43; ++col) {
      EXPECT_EQ(panel_attr(row, col), hex_digit(startup_attrs[row - 1][col - 1]))
          << "row " << row << " col " << col;
    }
  }
}

TEST_F(PanelFixture, LeavesGroupSizeAndPositionBehindThePromptLine) {
  console::group_size = 4;
  ui::draw_panel();
  EXPECT_EQ(console::group_size, 81);
  EXPECT_EQ(console::text_row, 11);
  EXPECT_EQ(console::text_col, 42);
}

TEST_F(PanelFixture, ShowsTheFiveTextsOfEachRegister) {
  set_registers(0xFFFFFFFF, 0x7FFFFFFF, 0xABCDEF01);
  ui::draw_panel();
  EXPECT_EQ(panel_text(1, 1, 43), "11111111111111111111111111111111   FFFFFFFF");
  EXPECT_EQ(panel_text(2, 1, 43), "01111111111111111111111111111111   7FFFFFFF");
  EXPECT_EQ(panel_text(3, 1, 43), "10101011110011011110111100000001   ABCDEF01");
  EXPECT_EQ(panel_text(5, 1, 43), "-0000000001     4294967295      37777777777");
  EXPECT_EQ(panel_text(6, 1, 43), "+2147483647     2147483647      17777777777");
  EXPECT_EQ(panel_text(7, 1, 43), "-1412567295     2882400001      25363367401");
}

// The highlight follows cur_word on the next draw, and only its rows change.
TEST_F(PanelFixture, HighlightMovesWithTheCurrentWord) {
  struct Expect {
    int row, col;
    std::uint8_t word1, word2;  // attribute when word 1, word 2 is current
  };
  const Expect cells[] = {
      {1, 1, 0x0F, 0x0E},  {1, 5, 0x07, 0x06},  {1, 36, 0x07, 0x06}, {1, 40, 0x0F, 0x0E},
      {2, 1, 0x0E, 0x0F},  {2, 29, 0x06, 0x07}, {2, 36, 0x06, 0x07}, {2, 43, 0x0E, 0x0F},
      {3, 1, 0x0E, 0x0E},  {3, 36, 0x06, 0x06}, {5, 1, 0x07, 0x06},  {5, 17, 0x07, 0x06},
      {5, 33, 0x07, 0x06}, {6, 1, 0x06, 0x07},  {6, 17, 0x06, 0x07}, {6, 43, 0x06, 0x07},
      {7, 11, 0x06, 0x06}, {6, 12, 0x06, 0x06}, {2, 33, 0x06, 0x06},
  };
  for (int pass = 0; pass < 3; ++pass) {
    const bool word2 = pass == 1;
    ui::draw_panel();
    EXPECT_EQ(panel_char(9, 18), word2 ? '2' : '1');
    for (const Expect& e : cells) {
      EXPECT_EQ(panel_attr(e.row, e.col), word2 ? e.word2 : e.word1)
          << "pass " << pass << " row " << e.row << " col " << e.col;
    }
    core::toggle_word();
  }
}

struct LowByteCase {
  const char* name;
  std::uint32_t value;
  std::uint8_t char_shown;  // column 27
  std::uint8_t char_attr;
};

class PanelLowByte : public PanelFixture, public ::testing::WithParamInterface<LowByteCase> {};

// Column 27 shows the low byte as a character (a blank from the label when
// it is 0); column 30 shows the glyph FEh in the low byte as attribute.
TEST_P(PanelLowByte, CharacterAndAttributeSample) {
  const LowByteCase& c = GetParam();
  set_registers(0x11111111, c.value, 0, 2);
  ui::draw_panel();
  EXPECT_EQ(panel_char(9, 27), c.char_shown);
  EXPECT_EQ(panel_attr(9, 27), c.char_attr);
  EXPECT_EQ(panel_char(9, 30), 0xFE);
  EXPECT_EQ(panel_attr(9, 30), c.value & 0xFF);
  EXPECT_EQ(panel_text(9, 19, 25),
            "   CHAR[" + std::string(1, static_cast<char>(c.char_shown)) + "][\xFE]   FUNC:    ");
}

INSTANTIATE_TEST_SUITE_P(Status, PanelLowByte,
                         ::testing::Values(LowByteCase{"letter_A", 0x00000041, 'A', 0x0C},
                                           LowByteCase{"zero", 0x12345600, ' ', 0x06},
                                           LowByteCase{"bell_control_code", 0x00000007, 0x07, 0x0C},
                                           LowByteCase{"upper_half", 0xFFFFFFB1, 0xB1, 0x0C}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, ShortFunctionLabelLeavesTheCellsBehindIt) {
  std::strcpy(core::register_file.func_label, "ABCD");
  ui::draw_panel();
  std::strcpy(core::register_file.func_label, "XY");
  ui::draw_panel();
  EXPECT_EQ(panel_text(9, 40, 4), "XYCD");
}

TEST_F(PanelFixture, WipesThePromptLineAndLeavesUnwrittenCells) {
  for (int col = 1; col <= 43; ++col) {
    for (int row : {4, 8, 10, 11}) {
      machine.write_word(0xB800, static_cast<std::uint16_t>(row * 160 + (34 + col) * 2), 0x1F78);
    }
  }
  ui::draw_panel();
  EXPECT_EQ(panel_text(11, 5, 37), std::string(37, ' '));
  for (int col = 1; col <= 43; ++col) {
    const bool prompt = col >= 5 && col <= 41;
    EXPECT_EQ(panel_char(11, col), prompt ? ' ' : 'x') << col;
    EXPECT_EQ(panel_attr(11, col), prompt ? 0x06 : 0x1F) << col;
    for (int row : {4, 8, 10}) EXPECT_EQ(panel_char(row, col), 'x') << row << "," << col;
  }
}

}  // namespace
