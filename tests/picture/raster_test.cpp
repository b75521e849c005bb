/*
 * Checks the text-screen renderer by drawing 80 x 25 cell screens and comparing the dots with
 * values worked out from the font tables, the palette and fixed expectations. TestScreen supplies
 * a black screen with one cell set, CellCase pairs such a cell with what must appear, and the
 * RasterCell suite runs the pairs through render. Further tests cover fonts, cursor shapes,
 * scaling, RGBA output, a machine's video memory and partial redraws. Cells, cursor and adapter
 * must be set before render is called, and a partial redraw needs an image that already holds the
 * previous picture.
 */
#include "picture/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using pc::Adapter;

// Away from the screen's edges, so that the cell has neighbours on both sides to check for stray
// dots.
constexpr int test_row = 3, test_col = 5;

// A screen of 80 x 25 cells, all 00h on 00h but one.
struct TestScreen {
  // Two bytes a cell, character then attribute, row by row. It must stay declared before screen,
  // whose initialiser uses it.
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(80 * 25 * 2, 0);
  // The cursor's values are row, column, start line, end line and visible; start 20h with false
  // means that none is drawn.
  raster::Screen screen{cells, {0, 0, 0x20, 0, false}, Adapter::color};

  // Writes to cells after screen has been built from it, and the tests do the same later, so they
  // rely on screen showing the vector's present contents.
  TestScreen(Adapter adapter, std::uint8_t ch, std::uint8_t attr) {
    screen.adapter = adapter;
    // Row 3, column 5 is cell 245, so the character goes to byte 490 and the attribute to byte
    // 491.
    cells[(test_row * 80 + test_col) * 2] = ch;
    cells[(test_row * 80 + test_col) * 2 + 1] = attr;
  }
};

TEST(Raster, EachAdapterHasItsMonitorsSizeAndColours) {
  TestScreen color(Adapter::color, 'A', 0x07);
  const raster::Image vga = raster::render(color.screen);
  EXPECT_EQ(vga.width, 720);
  EXPECT_EQ(vga.height, 400);
  EXPECT_EQ(vga.pixels.size(), 720u * 400u);
  EXPECT_EQ(vga.palette[6], 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(vga.palette[14], 0xFFFF55u);

  TestScreen mono(Adapter::mono, 'A', 0x07);
  const raster::Image mda = raster::render(mono.screen);
  EXPECT_EQ(mda.width, 720);
  EXPECT_EQ(mda.height, 350);
  // On mono the picture's dots are indices too, but only a few entries matter: normal, bright and
  // black.
  EXPECT_EQ(mda.palette[raster::mono_normal], raster::mda_normal);
  EXPECT_EQ(mda.palette[raster::mono_bright], raster::mda_bright);
  EXPECT_EQ(mda.palette[raster::mono_black], 0u);
}

TEST(Raster, TheFontTablesHoldTheRomsGlyphs) {
  // The VGA's A, as its ROM has it: the baseline and the rows line up.
  constexpr std::array<std::uint8_t, 16> vga_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                                  0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(raster::vga_font.glyphs['A'], vga_a);
  EXPECT_EQ(raster::vga_font.cell_height, 16);
  EXPECT_EQ(raster::mda_font.cell_height, 14);
  for (const raster::Font* font : {&raster::vga_font, &raster::mda_font}) {
    for (int ch = 0; ch < 256; ++ch) {
      bool ink = false;
      // Runs past the shorter font's cell on purpose: the table has room for the tallest cell, and
      // lines from 14 on must be empty in the 14-line font.
      for (int y = 0; y < raster::max_cell_height; ++y) {
        const std::uint8_t bits =
            font->glyphs[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)];
        ink = ink || bits != 0;
        if (y >= font->cell_height) {
          EXPECT_EQ(bits, 0) << "scan line " << y << " of " << ch;
        }
      }
      // Exactly these three characters have no ink. A glyph lost from a table, or a stray dot in a
      // blank one, fails here.
      const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
      EXPECT_EQ(ink, !blank) << "character " << ch << " of the " << font->cell_height
                             << "-line font";
    }
    // The full block fills the cell's 8 dots on every line.
    for (int y = 0; y < font->cell_height; ++y)
      EXPECT_EQ(font->glyphs[0xDB][static_cast<std::size_t>(y)], 0xFF);
  }
}

// One cell drawn on its own, and what each of its dots must be.
struct CellCase {
  std::string name;
  Adapter adapter;
  std::uint8_t ch, attr;
  // These are indices, not attribute halves: colour attribute CFh expects background 4, because
  // its top bit means blinking and only 4 of the Ch is colour.
  std::uint8_t fg, bg;                      // palette indices expected
  std::uint32_t fg_rgb;                     // the foreground's colour in the palette
  bool glyph_shown = true;                  // false: the cell shows only its background
  bool ninth_repeats = false;               // the ninth dot repeats the eighth
  bool underline = false;                   // the last scan line is foreground
  // Bit 5 of the start line hides the cursor whatever the other bits say, so 2Ch hides it as 20h
  // does.
  int cursor_start = 0x20, cursor_end = 0;  // 20h: no cursor
  raster::Phase phase{};
  // Needed where the lines drawn differ from those asked for, as with 6 to 7 on colour, which
  // lights 13 to 14. At -1 the cursor's own start and end are expected.
  int lit_first = -1, lit_last = -1;  // the cursor's lines if not start to end
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CellCase& c) {
  return out << c.name;
}

class RasterCell : public ::testing::TestWithParam<CellCase> {};

// Works out each of the cell's dots on its own from the glyph bits and the case's flags, then
// compares it with the rendered picture.
TEST_P(RasterCell, EveryDotComesFromTheGlyphTableAndPalette) {
  const CellCase& c = GetParam();
  TestScreen test(c.adapter, c.ch, c.attr);
  test.screen.cursor = {test_row, test_col, c.cursor_start, c.cursor_end,
                        (c.cursor_start & 0x20) == 0};
  const raster::Image image = raster::render(test.screen, c.phase);
  const raster::Font& font = raster::font_of(c.adapter);
  EXPECT_EQ(image.palette[c.fg], c.fg_rgb);

  // Cells are 9 dots wide, so x0 is 45; y0 is 48 with the 16-line font and 42 with the 14-line
  // one.
  const int x0 = test_col * 9, y0 = test_row * font.cell_height;
  for (int y = 0; y < font.cell_height; ++y) {
    const std::uint8_t bits = font.glyphs[c.ch][static_cast<std::size_t>(y)];
    const int first = c.lit_first >= 0 ? c.lit_first : c.cursor_start;
    const int last = c.lit_first >= 0 ? c.lit_last : c.cursor_end;
    const bool cursor_line = (c.cursor_start & 0x20) == 0 && y >= first && y <= last;
    for (int x = 0; x < 9; ++x) {
      // Bit 7 is the leftmost dot. The ninth has no bit of its own: it copies bit 0 or stays
      // background.
      bool on = x < 8 ? (bits >> (7 - x)) & 1 : c.ninth_repeats && (bits & 1);
      // The order of these three steps matters: hiding the glyph comes first, so that an underline
      // or a cursor can still light dots over it.
      if (!c.glyph_shown) on = false;
      if (c.underline && y == font.cell_height - 1) on = true;
      if (cursor_line) on = true;
      const std::uint8_t got =
          image.pixels[static_cast<std::size_t>((y0 + y) * image.width + x0 + x)];
      // An assertion that stops at the first wrong dot, so one bad cell does not report up to 144
      // failures.
      ASSERT_EQ(got, on ? c.fg : c.bg) << "dot " << x << "," << y;
    }
  }
  // The cells around it stay black.
  EXPECT_EQ(image.pixels[static_cast<std::size_t>(y0 * image.width + x0 - 1)], 0);
  EXPECT_EQ(image.pixels[static_cast<std::size_t>(y0 * image.width + x0 + 9)], 0);
}

// The first flag shows blinking cells and the second the cursor; this phase hides only the
// characters whose attribute has the blink bit.
constexpr raster::Phase blink_dark{false, true};
constexpr raster::Phase cursor_dark{true, false};

// Fields left out of a case take CellCase's defaults: glyph shown, no ninth dot, no underline, no
// cursor. Names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, RasterCell,
    ::testing::Values(CellCase{"LetterYellowOnBlue", Adapter::color, 'A', 0x1E, 14, 1, 0xFFFF55},
                      CellCase{"BrownLetter", Adapter::color, 'g', 0x06, 6, 0, 0xAA5500},
                      CellCase{"LineDrawingRepeatsTheEighthDot", Adapter::color, 0xC4, 0x0F, 15, 0,
                               0xFFFFFF, true, true},
                      CellCase{"DoubleCornerRepeatsTheEighthDot", Adapter::color, 0xC9, 0x1F, 15, 1,
                               0xFFFFFF, true, true},
                      CellCase{"ShadeOutsideTheRangeKeepsANinthBlank", Adapter::color, 0xB1, 0x07,
                               7, 0, 0xAAAAAA},
                      CellCase{"BlankOnGrey", Adapter::color, ' ', 0x70, 0, 7, 0x000000},
                      CellCase{"BlinkingCellInItsVisiblePhase", Adapter::color, 'X', 0x9F, 15, 1,
                               0xFFFFFF},
                      CellCase{"BlinkingCellInItsDarkPhase", Adapter::color, 'X', 0xCF, 15, 4,
                               0xFFFFFF, false, false, false, 0x20, 0, blink_dark},
                      CellCase{"SteadyCellIgnoresTheBlinkPhase", Adapter::color, 'X', 0x4F, 15, 4,
                               0xFFFFFF, true, false, false, 0x20, 0, blink_dark},
                      CellCase{"EntryCursorLines0To13", Adapter::color, '7', 0x1E, 14, 1, 0xFFFF55,
                               true, false, false, 0, 13},
                      // The VGA BIOS's cursor emulation: the CGA's 0607h is 0D0Eh.
                      CellCase{"DefaultCursor0607hLights13To14",
                               Adapter::color,
                               '7',
                               0x07,
                               7,
                               0,
                               0xAAAAAA,
                               true,
                               false,
                               false,
                               6,
                               7,
                               {},
                               13,
                               14},
                      CellCase{"CursorClippedToTheCell", Adapter::color, '7', 0x07, 7, 0, 0xAAAAAA,
                               true, false, false, 14, 31},
                      CellCase{"CursorInItsDarkPhase", Adapter::color, '7', 0x07, 7, 0, 0xAAAAAA,
                               true, false, false, 0x20, 0, cursor_dark},
                      CellCase{"HiddenCursorShape", Adapter::color, '7', 0x07, 7, 0, 0xAAAAAA, true,
                               false, false, 0x2C, 13},
                      CellCase{"MonoNormal", Adapter::mono, 'A', 0x07, 7, 0, raster::mda_normal},
                      CellCase{"MonoBright", Adapter::mono, 'A', 0x0F, 15, 0, raster::mda_bright},
                      CellCase{"MonoUnderlined", Adapter::mono, 'u', 0x01, 7, 0, raster::mda_normal,
                               true, false, true},
                      CellCase{"MonoBrightUnderlined", Adapter::mono, 'u', 0x09, 15, 0,
                               raster::mda_bright, true, false, true},
                      CellCase{"MonoReverse", Adapter::mono, 'R', 0x70, 0, 7, 0x000000},
                      CellCase{"MonoLineDrawing", Adapter::mono, 0xCD, 0x07, 7, 0,
                               raster::mda_normal, true, true},
                      CellCase{"MonoInvisible08", Adapter::mono, 'A', 0x08, 0, 0, 0x000000, false},
                      CellCase{"MonoInvisible88", Adapter::mono, 'A', 0x88, 0, 0, 0x000000, false},
                      CellCase{"MonoCursorLines12To13", Adapter::mono, 'A', 0x07, 7, 0,
                               raster::mda_normal, true, false, false, 12, 13},
                      CellCase{"MonoTakesTheCgaShapeAsItIs", Adapter::mono, 'A', 0x07, 7, 0,
                               raster::mda_normal, true, false, false, 6, 7}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// The VGA BIOS's cursor emulation, shape by shape: what the CRTC holds for
// what the program asked.
TEST(Raster, VgaCursorEmulationMovesCgaShapesIntoTheSixteenLineCell) {
  // The shape the program asks for, then the scan lines expected on the colour adapter.
  struct Case {
    int start, end, first, last;
  };
  const Case cases[] = {
      {6, 7, 13, 14},  // the CGA's underline
      {7, 7, 14, 14},  // one line
      {5, 7, 12, 14},  // three lines
      {0, 7, 0, 15},   // a block from the top
      {4, 7, 8, 15},   // a tall cursor: the lower half
      {1, 3, 1, 3},    // at the top of the cell: kept
      {7, 2, 2, 15},   // wrapping: from its end down
      {0, 13, 0, 13},  // already the cell's lines
      {12, 13, 12, 13},
  };
  for (const Case& c : cases) {
    const raster::CursorLines vga = raster::crtc_cursor_lines(Adapter::color, c.start, c.end);
    EXPECT_EQ(vga.first, c.first) << c.start << "," << c.end;
    EXPECT_EQ(vga.last, c.last) << c.start << "," << c.end;
    // Mono gets no emulation: every shape comes back as asked, even 7 to 2, whose end lies before
    // its start.
    const raster::CursorLines mda = raster::crtc_cursor_lines(Adapter::mono, c.start, c.end);
    EXPECT_EQ(mda.first, c.start);
    EXPECT_EQ(mda.last, c.end);
  }
}

TEST(Raster, ScalingRepeatsEachDotAndRgbaFollowsThePalette) {
  TestScreen test(Adapter::color, 0xDB, 0x06);
  const raster::Image image = raster::render(test.screen);
  const raster::Image big = raster::scaled(image, 3);
  ASSERT_EQ(big.width, 2160);
  ASSERT_EQ(big.height, 1200);
  // Steps of 7 and 5 keep the check short yet still land on every position within the 3 x 3
  // blocks, as neither is a multiple of 3.
  for (int y = 0; y < big.height; y += 7) {
    for (int x = 0; x < big.width; x += 5) {
      // Integer division finds the source dot: big dot 10,7 comes from dot 3,2.
      ASSERT_EQ(big.pixels[static_cast<std::size_t>(y * big.width + x)],
                image.pixels[static_cast<std::size_t>(y / 3 * image.width + x / 3)]);
    }
  }
  std::vector<std::uint8_t> rgba;
  raster::to_rgba(image, rgba);
  ASSERT_EQ(rgba.size(), image.pixels.size() * 4);
  // Offset of the cell's top left dot, four bytes to a dot: (3 * 16 * 720 + 45) * 4 = 138420. The
  // full block makes that dot foreground, here brown.
  const std::size_t brown = static_cast<std::size_t>(test_row * 16 * 720 + test_col * 9) * 4;
  EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin() + static_cast<long>(brown),
                                       rgba.begin() + static_cast<long>(brown) + 4)),
            (std::vector<std::uint8_t>{0xAA, 0x55, 0x00, 0xFF}));
  // The black dot at the top left must be opaque too; black is a colour here, not transparency.
  EXPECT_EQ(rgba[3], 0xFF);
}

TEST(Raster, TheMachinesDisplayedPageIsWhatIsDrawn) {
  pc::Machine machine(Adapter::mono);
  // The first two bytes of mono video memory are the top left cell: a full block, then the bright
  // attribute.
  machine.write_byte(pc::video::mono_segment, 0, 0xDB);
  machine.write_byte(pc::video::mono_segment, 1, 0x0F);
  const raster::Image image = raster::render(raster::screen_of(machine));
  EXPECT_EQ(image.height, 350);
  EXPECT_EQ(image.pixels[0], raster::mono_bright);
  EXPECT_EQ(image.pixels[8], raster::mono_bright);  // the ninth dot of a block
}

}  // namespace

namespace {

// Drawing only the cells that changed gives the picture that drawing all of
// them gives: on both adapters, with the cursor inside the range or not.
TEST(Raster, DrawingARangeOfCellsGivesTheWholePicture) {
  for (const Adapter adapter : {Adapter::color, Adapter::mono}) {
    for (const bool cursor_in_range : {true, false}) {
      SCOPED_TRACE(testing::Message() << (adapter == Adapter::mono ? "mono" : "color")
                                      << (cursor_in_range ? ", cursor in range" : ""));
      TestScreen before(adapter, 'A', 0x07);
      // The old cursor sits in the cell where the range begins, so the partial drawing must also
      // wipe it out.
      before.screen.cursor = {test_row, test_col, 6, 7, true};
      before.cells[(20 * 80 + 20) * 2 + 1] = 0x07;  // where a cursor would show
      raster::Image image;
      raster::render(before.screen, image);

      TestScreen after(adapter, 0xDB, 0x1E);
      after.cells[(10 * 80 + 20) * 2] = 'Z';
      after.cells[(10 * 80 + 20) * 2 + 1] = 0x4F;
      // Same attribute as before, so this cell changes only by its cursor. With attribute 00h the
      // cursor would be black on black, and the pictures could not differ.
      after.cells[(20 * 80 + 20) * 2 + 1] = 0x07;
      after.screen.cursor = {cursor_in_range ? 10 : 20, 20, 6, 7, true};
      // Draws over the earlier picture. The range takes in both changed cells, and its last cell,
      // row 10 column 20, must be drawn too.
      raster::render(after.screen, image, {}, raster::CellRange{test_row, test_col, 10, 20});
      const raster::Image whole = raster::render(after.screen);
      if (cursor_in_range) {
        EXPECT_EQ(image.pixels, whole.pixels);
      } else {
        // The cursor outside the range is not drawn: only its cell differs.
        raster::Image without = raster::render(after.screen, raster::Phase{true, false});
        EXPECT_EQ(image.pixels, without.pixels);
        // Shows that the equality above means something: the full drawing does contain a visible
        // cursor that the partial one left out.
        EXPECT_NE(image.pixels, whole.pixels);
      }
    }
  }
}

}  // namespace
