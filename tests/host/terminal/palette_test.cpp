/*
 * Checks how PC text attributes and CGA colour numbers become what a terminal can show. A colour
 * attribute first becomes a cell style, whose foreground and background are still CGA numbers, and
 * a second step turns such a number into the terminal's own for a given colour depth. Without
 * colours the style carries the attribute as bold, reverse, blink and invisible instead. The
 * monochrome adapter's attributes go through a function of their own, which takes no depth. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/terminal/palette.h"

namespace {

using host::ColorDepth;
using pc::CellStyle;

// The expected numbers start at 16 because a terminal's theme may change 0 to 15. Cube entries are
// 16 + 36r + 6g + b with levels 0 to 5: brown is 16 + 36*3 + 6*1 + 0 = 130. Greys are 8 + 10 * (n
// - 232), so 248 is level 168.
TEST(Palette, CgaColoursTakeTheNearestFixedXtermColours) {
  // Black and white from the cube, the greys from the ramp, brown as the
  // cube's AF5F00 rather than the theme's yellow.
  constexpr std::array<int, 16> expected = {16,  19, 34, 37, 124, 127, 130, 248,
                                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int cga = 0; cga < 16; ++cga) {
    EXPECT_EQ(host::terminal_color(cga, ColorDepth::xterm256), expected[cga]) << "CGA " << cga;
  }
}

// CGA has blue in bit 0 and red in bit 2, ANSI the reverse, so those two bits change places: 9
// (1001) becomes 12 (1100). With 8 colours the bright bit is dropped as well, giving 4.
TEST(Palette, AnsiColoursAreTakenInCgaOrder) {
  struct Case {
    int cga, ansi16, ansi8;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 4, 4}, Case{3, 6, 6}, Case{4, 1, 1}, Case{6, 3, 3}, Case{7, 7, 7},
        Case{8, 8, 0}, Case{9, 12, 4}, Case{14, 11, 3}, Case{15, 15, 7}}) {
    EXPECT_EQ(host::terminal_color(c.cga, ColorDepth::ansi16), c.ansi16) << "CGA " << c.cga;
    EXPECT_EQ(host::terminal_color(c.cga, ColorDepth::ansi8), c.ansi8) << "CGA " << c.cga;
  }
  // -1 stands for no colour number.
  EXPECT_EQ(host::terminal_color(6, ColorDepth::none), -1);
}

pc::CellStyle style(int fg, int bg, bool bold = false, bool blink = false) {
  pc::CellStyle s;
  s.fg = fg;
  s.bg = bg;
  s.bold = bold;
  s.blink = blink;
  return s;
}

TEST(Palette, ColourAttributesKeepTheirColoursAtEachDepth) {
  // Yellow on blue: 16 foregrounds as they are; with 8 the bright half as bold.
  EXPECT_EQ(host::color_cell_style(0x1E, ColorDepth::xterm256), style(14, 1));
  EXPECT_EQ(host::color_cell_style(0x1E, ColorDepth::ansi16), style(14, 1));
  // 14 is 8 + 6, so the foreground falls to 6 and bold carries the lost bright bit.
  EXPECT_EQ(host::color_cell_style(0x1E, ColorDepth::ansi8), style(6, 1, true));
  // Bit 7 blinks; the background keeps its 8 colours.
  EXPECT_EQ(host::color_cell_style(0xCF, ColorDepth::ansi16), style(15, 4, false, true));
}

TEST(Palette, WithoutColoursAttributesShowAsVideoAttributes) {
  pc::CellStyle reverse;
  reverse.reverse = true;
  EXPECT_EQ(host::color_cell_style(0x70, ColorDepth::none), reverse);
  pc::CellStyle bright;
  bright.bold = true;
  EXPECT_EQ(host::color_cell_style(0x0E, ColorDepth::none), bright);
  EXPECT_TRUE(host::color_cell_style(0x00, ColorDepth::none).invisible);
  EXPECT_TRUE(host::color_cell_style(0x44, ColorDepth::none).invisible);
}

// A colour attribute on a display without colour (a terminal without
// colours, and NO_COLOR alike): bright is bold, a field other than black is
// reverse video, text in its field's colour is invisible, bit 7 blinks. No
// underline, which is the monochrome adapter's reading of a blue foreground.
TEST(Palette, WithoutColoursOneRuleForEveryColourAttribute) {
  struct Case {
    std::uint8_t attr;
    bool invisible, bold, reverse, blink;
  };
  // Invisible needs all four foreground bits to match the field: 0x44 is 4 on 4, but 0xCC is 12 on
  // 4 and stays visible, as does 0x88, 8 on 0.
  for (const Case& c : {
           Case{0x00, true, false, false, false},
           Case{0x01, false, false, false, false},
           Case{0x07, false, false, false, false},
           Case{0x08, false, true, false, false},
           Case{0x09, false, true, false, false},
           Case{0x0E, false, true, false, false},
           Case{0x70, false, false, true, false},
           Case{0x71, false, false, true, false},
           Case{0x1F, false, true, true, false},
           Case{0x44, true, false, true, false},
           Case{0x77, true, false, true, false},
           Case{0x88, false, true, false, true},
           Case{0xF0, false, false, true, true},
           Case{0xCC, false, true, true, true},
       }) {
    const pc::CellStyle s = host::color_cell_style(c.attr, ColorDepth::none);
    // The attribute is widened to int because a std::uint8_t would print as a character.
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attr});
    EXPECT_EQ(s.invisible, c.invisible);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.reverse, c.reverse);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_FALSE(s.underline);
    EXPECT_EQ(s.fg, -1);
    EXPECT_EQ(s.bg, -1);
  }
}

// Here 0x08, 0x80 and 0x88 are as blank as 0x00, with neither bold nor blink set, whereas the
// colour rule shows 0x08 as bold.
TEST(Palette, MonochromeRules) {
  struct Case {
    std::uint8_t attr;
    bool invisible, underline, bold, reverse, blink;
  };
  for (const Case& c : {
           Case{0x00, true, false, false, false, false},
           Case{0x08, true, false, false, false, false},
           Case{0x80, true, false, false, false, false},
           Case{0x88, true, false, false, false, false},
           Case{0x01, false, true, false, false, false},
           Case{0x09, false, true, true, false, false},
           Case{0x70, false, false, false, true, false},
           Case{0xF0, false, false, false, true, true},
           Case{0x07, false, false, false, false, false},
           Case{0x0F, false, false, true, false, false},
           Case{0x87, false, false, false, false, true},
       }) {
    const pc::CellStyle s = pc::mono_cell_style(c.attr);
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attr});
    EXPECT_EQ(s.invisible, c.invisible);
    EXPECT_EQ(s.underline, c.underline);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.reverse, c.reverse);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_EQ(s.fg, -1);
    EXPECT_EQ(s.bg, -1);
  }
}

}  // namespace
