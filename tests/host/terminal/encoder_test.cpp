/*
 * Checks the exact bytes the encoder sends to bring a terminal from one picture to the next, using
 * capability strings modelled on xterm-256color. A typical test builds an encoder from xterm(),
 * clears it, draws a starting picture whose output is dropped, and compares what the next update
 * or text call returns. The encoder carries its idea of the picture, cursor and colours from call
 * to call, so the order of calls shapes the expected bytes: little is sent while that state is
 * known, and after forget it is set up again. Later tests change a capability or the size and
 * check the effect.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/front_buffer.h"
#include "host/terminal/terminal_encoder.h"
#include "pc/cp437.h"

namespace {

using host::ColorDepth;
using host::TerminalEncoder;
using Change = host::ScreenCell;
using Cursor = pc::Machine::Cursor;

// The form depends on the range: 0 to 7 give 3n, 8 to 15 the bright 9n, the rest the indexed form.
// So 7 gives "\x1b[37m", 14 gives "\x1b[96m" and 100 gives "\x1b[38;5;100m".
std::string setaf(int n) {
  if (n < 8) return "\x1b[3" + std::to_string(n) + "m";
  if (n < 16) return "\x1b[9" + std::to_string(n - 8) + "m";
  return "\x1b[38;5;" + std::to_string(n) + "m";
}
// Unlike setaf there is no short bright form: from 8 up the indexed one is used, so 9 gives
// "\x1b[48;5;9m".
std::string setab(int n) {
  if (n < 8) return "\x1b[4" + std::to_string(n) + "m";
  return "\x1b[48;5;" + std::to_string(n) + "m";
}
// Takes zero-based places, as the cells and cursors here do, and adds one because the terminal
// counts from 1: cup(5, 3) is "\x1b[6;4H".
std::string cup(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// Two overlaps matter to the expectations. sgr0 begins with the bytes of rmacs, so a reset also
// leaves the alternate character set, and cvvis contains ?25h, so it shows a hidden cursor without
// help from cnorm.
const std::string sgr0 = "\x1b(B\x1b[m", op = "\x1b[39;49m", civis = "\x1b[?25l",
                  cnorm = "\x1b[?12l\x1b[?25h", cvvis = "\x1b[?12;25h", smacs = "\x1b(0",
                  rmacs = "\x1b(B", clear = "\x1b[H\x1b[2J";

// xterm-256color's strings.
host::TerminalCapabilities xterm(ColorDepth depth, bool utf8 = true) {
  host::TerminalCapabilities caps;
  caps.cursor_address = cup;
  // The counted form serves gaps of two or more and the shorter cursor_forward1 a gap of one,
  // which is why the expected strings mix "\x1b[3C" and "\x1b[C".
  caps.cursor_forward = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  caps.cursor_forward1 = "\x1b[C";
  caps.carriage_return = "\r";
  caps.clear_screen = clear;
  caps.exit_attributes = sgr0;
  caps.original_colors = op;
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.underline = "\x1b[4m";
  caps.reverse = "\x1b[7m";
  // The index is the PC's colour number and the value is the string for the terminal colour that
  // terminal_color picks at this depth. The tables are filled even for ColorDepth::none, where the
  // mono cases expect no colour string from them to be sent.
  for (int i = 0; i < 16; ++i)
    caps.foreground[std::size_t(i)] = setaf(host::terminal_color(i, depth));
  // Eight entries are enough for backgrounds: in these cases the top bit of the attribute is
  // blink, not a bright background, as 0x87 shows.
  for (int i = 0; i < 8; ++i)
    caps.background[std::size_t(i)] = setab(host::terminal_color(i, depth));
  caps.enter_alternate_chars = smacs;
  caps.exit_alternate_chars = rmacs;
  // Each key maps to itself, so the code looked up is also the byte sent: the horizontal line, key
  // q, goes out as "q" once smacs is in force. The keys are ASCII, so the cast to an index cannot
  // start from a negative char.
  for (char c : std::string("`afgjklmnopqrstuvwxyz{|}~,+-.0h")) {
    caps.alternate_chars[std::size_t(c)] = c;
  }
  caps.cursor_invisible = civis;
  caps.cursor_normal = cnorm;
  caps.cursor_very_visible = cvvis;
  caps.utf8 = utf8;
  return caps;
}

// The last member is false, so the cursor is not shown. After clear, a case starting with this one
// has its cursor off already, and no civis appears in its expected bytes.
const Cursor hidden{0, 0, 0x20, 0, false};

// One row of the table: a starting state, the change made to it and the bytes that change must
// cost. The state left by the first half, such as the cursor's column and the colours in force,
// decides what the second half may leave out.
struct EncoderCase {
  const char* name;
  // Used for both the capability strings and the encoder, which must agree or the colour strings
  // would belong to another depth.
  ColorDepth depth;
  pc::Adapter adapter;
  std::vector<Change> before;  // drawn first, from a cleared screen, cursor hidden
  Cursor cursor_before;
  std::vector<Change> changes;
  Cursor cursor;
  // The output of the second update alone, compared whole, so an extra motion or a repeated colour
  // fails as surely as a wrong character.
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EncoderCase. Without it a failure would print the struct's raw bytes instead of its name.
void PrintTo(const EncoderCase& c, std::ostream* os) {
  *os << c.name;
}

// The two halves of attribute 0x07, colour 7 on colour 0, at 256 colours. Cases at another depth
// spell their strings out, as the ansi8 one does with "\x1b[37m\x1b[40m".
const std::string white = setaf(host::terminal_color(7, ColorDepth::xterm256));
const std::string on_black = setab(host::terminal_color(0, ColorDepth::xterm256));

class EncoderTable : public testing::TestWithParam<EncoderCase> {};

// The result of the first update is dropped on purpose: it puts the starting picture, cursor and
// rendition into the encoder's memory. The clear before it gives that picture a known blank screen
// to start from.
TEST_P(EncoderTable, SendsTheCheapestBytes) {
  const EncoderCase& c = GetParam();
  TerminalEncoder encoder(xterm(c.depth), c.adapter, c.depth);
  encoder.set_size(25, 80);
  encoder.clear();
  encoder.update(c.before, c.cursor_before);
  EXPECT_EQ(encoder.update(c.changes, c.cursor), c.expected);
}

// Leaves the cursor at row 0, column 3 with 0x07 in force. The cases built on it count from there:
// a 'd' at column 3 needs no motion, an 'x' at column 12 needs a forward of 9.
const std::vector<Change> abc = {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}, {0, 2, 'c', 0x07}};
// Both stand on the same cell and differ in shape alone, so going from one to the other must send
// a cursor string and no motion.
const Cursor underline_at_1_2{1, 2, 6, 7, true}, block_at_1_2{1, 2, 0, 13, true};
// Fills columns 0 to 7 and leaves the cursor at column 8, so a pass over columns 1 to 6 has to
// start with a carriage return, and the old letters between the changes are there to be printed
// again.
const std::vector<Change> a_to_h = {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}, {0, 2, 'c', 0x07},
                                    {0, 3, 'd', 0x07}, {0, 4, 'e', 0x07}, {0, 5, 'f', 0x07},
                                    {0, 6, 'g', 0x07}, {0, 7, 'h', 0x07}};
// Every other cell yellow, the rest white (the colour in force) again.
const std::vector<Change> yellow_and_white = {{0, 1, 'B', 0x0E}, {0, 2, 'C', 0x07},
                                              {0, 3, 'D', 0x0E}, {0, 4, 'E', 0x07},
                                              {0, 5, 'F', 0x0E}, {0, 6, 'G', 0x07}};
const std::string yellow = setaf(host::terminal_color(14, ColorDepth::xterm256));

// In the short gap case, going from column 0 to 2 by printing the known 'b' costs one byte against
// three for "\x1b[C". APassPrintsAgainACellALaterPassChanges goes from column 8 back to 2 and
// prints C, old d, E, old f, G in white; then it returns to column 1 for B, D and F in yellow,
// jumping the white cells between. Where bold or blink goes off, the reset takes the colours with
// it, so both are sent again; in ansi8, 0x0F and 0x07 share a foreground, so turning bold on costs
// one string.
INSTANTIATE_TEST_SUITE_P(
    Encoder, EncoderTable,
    testing::Values(EncoderCase{"AdjacentCellsNeedNoMotion",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 3, 'd', 0x07}, {0, 4, 'e', 0x07}},
                                hidden,
                                "de"},
                    EncoderCase{"AGapOnTheRowIsACursorForward",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 12, 'x', 0x07}},
                                hidden,
                                "\x1b[9Cx"},
                    EncoderCase{"AnotherRowIsACursorAddress",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{5, 3, 'x', 0x07}},
                                hidden,
                                cup(5, 3) + "x"},
                    EncoderCase{"AShortGapOfTheSameLookIsPrintedAgain",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 0, 'x', 0x07}, {0, 2, 'z', 0x07}},
                                hidden,
                                "\rxbz"},
                    EncoderCase{"AGapOfAnotherLookIsJumped",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x0F}, {0, 2, 'c', 0x07}},
                                hidden,
                                {{0, 0, 'x', 0x07}, {0, 2, 'z', 0x07}},
                                hidden,
                                "\r" + white + "x\x1b[Cz"},
                    EncoderCase{"AForegroundChangeSendsOnlyTheForeground",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 3, 'd', 0x0E}},
                                hidden,
                                setaf(host::terminal_color(14, ColorDepth::xterm256)) + "d"},
                    EncoderCase{"ABackgroundChangeSendsOnlyTheBackground",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 3, 'd', 0x17}},
                                hidden,
                                setab(host::terminal_color(1, ColorDepth::xterm256)) + "d"},
                    EncoderCase{"BoldOffResetsAndSetsTheColoursAgain",
                                ColorDepth::ansi8,
                                pc::Adapter::color,
                                {{0, 0, 'a', 0x0F}},
                                hidden,
                                {{0, 1, 'b', 0x07}},
                                hidden,
                                sgr0 + "\x1b[37m\x1b[40mb"},
                    EncoderCase{"BoldOnAddsOnlyBold",
                                ColorDepth::ansi8,
                                pc::Adapter::color,
                                {{0, 0, 'a', 0x07}},
                                hidden,
                                {{0, 1, 'b', 0x0F}},
                                hidden,
                                "\x1b[1mb"},
                    EncoderCase{"BlinkOffResetsAndSetsTheColoursAgain",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                {{0, 0, 'a', 0x87}},
                                hidden,
                                {{0, 1, 'b', 0x07}},
                                hidden,
                                sgr0 + white + on_black + "b"},
                    EncoderCase{"MonoUnderlineOffIsAReset",
                                ColorDepth::none,
                                pc::Adapter::mono,
                                {{0, 0, 'a', 0x01}},
                                hidden,
                                {{0, 1, 'b', 0x07}},
                                hidden,
                                sgr0 + "b"},
                    EncoderCase{"AlternatingColoursGoOnePassEach",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {{0, 3, '1', 0x0E},
                                 {0, 4, '2', 0x07},
                                 {0, 5, '3', 0x0E},
                                 {0, 6, '4', 0x07},
                                 {0, 7, '5', 0x0E},
                                 {0, 8, '6', 0x07}},
                                hidden,
                                "\x1b[C2\x1b[C4\x1b[C6\r\x1b[3C" +
                                    setaf(host::terminal_color(14, ColorDepth::xterm256)) +
                                    "1\x1b[C3\x1b[C5"},
                    // Each order is tried from the same terminal: in the
                    // pass of the colour in force, a cell still to change
                    // colour shows its old look yet and is printed again.
                    EncoderCase{"APassPrintsAgainACellALaterPassChanges", ColorDepth::xterm256,
                                pc::Adapter::color, a_to_h, hidden, yellow_and_white, hidden,
                                "\r\x1b[2CCdEfG\r\x1b[C" + yellow + "B\x1b[CD\x1b[CF"},
                    EncoderCase{"TheAdapterCursorIsTheNormalOne",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {},
                                underline_at_1_2,
                                cup(1, 2) + cnorm},
                    // xterm's very visible cursor sets all the normal one
                    // sets: the normal one would be undone at once.
                    EncoderCase{"TheEntryCursorIsVeryVisibleAlone",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                hidden,
                                {},
                                block_at_1_2,
                                cup(1, 2) + cvvis},
                    EncoderCase{"FromUnderlineToBlockOnlyVeryVisible",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                underline_at_1_2,
                                {},
                                block_at_1_2,
                                cvvis},
                    EncoderCase{"FromBlockToUnderlineTheNormalOne",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                block_at_1_2,
                                {},
                                underline_at_1_2,
                                cnorm},
                    EncoderCase{"HiddenBeforeTheCells",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                underline_at_1_2,
                                {{1, 2, 'x', 0x07}},
                                hidden,
                                civis + "x"},
                    EncoderCase{"AShownCursorComesBackToItsPlace",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                underline_at_1_2,
                                {{1, 5, 'x', 0x07}},
                                underline_at_1_2,
                                "\x1b[3Cx\r\x1b[2C"},
                    EncoderCase{"ACursorOutsideTheTerminalIsHidden",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                underline_at_1_2,
                                {},
                                Cursor{30, 0, 6, 7, true},
                                civis},
                    EncoderCase{"NothingChangedNothingSent",
                                ColorDepth::xterm256,
                                pc::Adapter::color,
                                abc,
                                underline_at_1_2,
                                {},
                                underline_at_1_2,
                                ""}),
    [](const testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

// The message asking for room is centred on terminals of any width: far
// beyond the PC's 80 columns the motion along a row is still one cuf.
class WideTerminal : public testing::TestWithParam<int> {};

// The middle is reached from column 0, where clear leaves the cursor, and "ab" ends at middle + 2,
// so the last column is columns - 1 - middle - 2 further on. At 81 columns that is 40, then 80 -
// 42 = 38. No colour strings are expected, since clear leaves the terminal's own colours in force
// and text uses those.
TEST_P(WideTerminal, TextFarAlongTheRowIsReachedByOneCursorForward) {
  const int columns = GetParam();
  TerminalEncoder encoder(xterm(ColorDepth::xterm256), pc::Adapter::color, ColorDepth::xterm256);
  encoder.set_size(2, columns);
  encoder.clear();
  const int middle = columns / 2;
  EXPECT_EQ(encoder.text(0, middle, "ab"), "\x1b[" + std::to_string(middle) + "Cab");
  EXPECT_EQ(encoder.text(0, columns - 1, "c"),
            "\x1b[" + std::to_string(columns - 1 - middle - 2) + "Cc");
  // Follows a character in the last column of row 0. Another row is reached by its address, so
  // nothing here rests on where the terminal's cursor stays after that column.
  EXPECT_EQ(encoder.text(1, 1, "d"), cup(1, 1) + "d");
}

INSTANTIATE_TEST_SUITE_P(Widths, WideTerminal, testing::Values(81, 207, 250, 1000, 65535));

// The addresses made once and kept (the PC's rows and the front end's rows
// below them) are each their own place's, the first time and every time
// after, on the rows below as on the PC's and beyond them.
TEST(TerminalEncoder, EveryPlaceIsReachedByItsOwnAddressAgainAndAgain) {
  TerminalEncoder encoder(xterm(ColorDepth::xterm256), pc::Adapter::color, ColorDepth::xterm256);
  // Larger than the PC's 25 x 80 both ways, so the loop covers rows and columns inside the PC's
  // screen and beyond it.
  constexpr int rows = 50, columns = 120;
  encoder.set_size(rows, columns);
  encoder.clear();
  encoder.text(rows - 1, 3, "");  // the terminal's own colours in force from here
  for (int pass = 0; pass < 2; ++pass) {
    // Each text on another row than the one before: reached by its address.
    for (int i = 0; i < rows; ++i) {
      // 7 and 50 share no factor, so i * 7 % 50 visits all 50 rows once, in the order 0, 7, 14 and
      // so on up to 49, then 6, 13. Neighbouring steps are never on the same or the next row.
      const int row = (i * 7) % rows;
      // The columns lie on both sides of the PC's right edge at 79, and the pairs 0, 1 and 78, 79,
      // 80 are neighbours, where an address kept for the wrong place would show.
      for (const int col : {0, 1, 40, 78, 79, 80, 100}) {
        // ASSERT rather than EXPECT, so one wrong address ends the test instead of being reported
        // for up to 700 places.
        ASSERT_EQ(encoder.text(row, col, "x"), cup(row, col) + "x")
            << "pass " << pass << ", row " << row << ", column " << col;
        // Empty text prints nothing but still moves the cursor. Without this step the "x" at
        // column 0 would leave the cursor at column 1, and the next text would need no address at
        // all. The remainder takes the last row back to row 0.
        encoder.text((row + 1) % rows, 5, "");
      }
    }
  }
}

// A terminal that cannot move the cursor forward (no cuf, no cuf1) is
// addressed back along a row: a carriage return alone would leave the
// cursor at the row's start.
TEST(TerminalEncoder, WithoutCursorForwardBackAlongARowIsAnAddress) {
  host::TerminalCapabilities caps = xterm(ColorDepth::xterm256);
  // Both have to go: with either one left, the encoder would still have a way to step forward
  // along a row.
  caps.cursor_forward = nullptr;
  caps.cursor_forward1.clear();
  TerminalEncoder encoder(caps, pc::Adapter::color, ColorDepth::xterm256);
  encoder.clear();
  encoder.update(abc, hidden);
  // The cursor goes from after the 'c' on row 0 to row 1 and is then shown, which sets up the next
  // check: it starts at column 2 of the row it writes on.
  EXPECT_EQ(encoder.update(std::vector<Change>{}, underline_at_1_2), cup(1, 2) + cnorm);
  // Two moves along one row, out to column 9 and back to column 2, and both are addresses. The
  // cursor is shown before and after, so no cursor string is sent.
  EXPECT_EQ(encoder.update(std::vector<Change>{{1, 9, 'x', 0x07}}, underline_at_1_2),
            cup(1, 9) + "x" + cup(1, 2));
}

TEST(TerminalEncoder, AfterForgettingEverythingIsSetAgain) {
  TerminalEncoder encoder(xterm(ColorDepth::xterm256), pc::Adapter::color, ColorDepth::xterm256);
  encoder.update(abc, underline_at_1_2);
  encoder.forget();
  // The colours are those already used for abc, yet they are sent again: after forget neither they
  // nor the cursor's place may be relied on. The cursor is hidden first, before it is moved and
  // the cell is drawn.
  EXPECT_EQ(encoder.update(std::vector<Change>{{0, 3, 'd', 0x07}}, hidden),
            civis + cup(0, 3) + sgr0 + white + on_black + "d");
  // op only where the colours are left to the terminal's own.
  TerminalEncoder mono(xterm(ColorDepth::none), pc::Adapter::mono, ColorDepth::none);
  // This encoder is new and has not been cleared, so it knows as little about the terminal as one
  // that has forgotten, and the same full opening is expected.
  EXPECT_EQ(mono.update(std::vector<Change>{{0, 3, 'd', 0x07}}, hidden),
            civis + cup(0, 3) + sgr0 + op + "d");
}

// From hidden to the entry's block cursor: the normal cursor first only
// where the very visible one does not show a hidden cursor by itself.
TEST(TerminalEncoder, TheNormalCursorComesFirstOnlyWhereItIsNotUndone) {
  // One terminal's pair of cursor strings, and whether the normal one must be sent before the very
  // visible one.
  struct Strings {
    const char *cnorm, *cvvis;
    bool normal_first;
  };
  // The deciding part is ?25h. The first pair has it in cnorm alone, so cvvis by itself would
  // leave the cursor hidden; the other two carry it in cvvis as well, so cnorm would be wasted
  // bytes.
  for (const Strings& t : {Strings{"\x1b[34h\x1b[?25h", "\x1b[34l", true},  // tmux, screen
                           Strings{"\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?8c", false},  // linux
                           Strings{"\x1b[?12l\x1b[?25h", "\x1b[?12;25h", false}}) {   // xterm
    SCOPED_TRACE(t.cvvis);
    host::TerminalCapabilities caps = xterm(ColorDepth::xterm256);
    caps.cursor_normal = t.cnorm;
    caps.cursor_very_visible = t.cvvis;
    TerminalEncoder encoder(caps, pc::Adapter::color, ColorDepth::xterm256);
    encoder.clear();
    // Puts the encoder in the hidden state the next update must leave; the cursor then moves from
    // row 0 to the block's place before its strings are sent.
    encoder.update(abc, hidden);
    EXPECT_EQ(encoder.update(std::vector<Change>{}, block_at_1_2),
              cup(1, 2) + (t.normal_first ? t.cnorm : "") + t.cvvis);
  }
}

TEST(TerminalEncoder, AFullRepaintClearsAndSendsEveryCell) {
  TerminalEncoder encoder(xterm(ColorDepth::xterm256), pc::Adapter::color, ColorDepth::xterm256);
  encoder.set_size(25, 80);
  encoder.update(abc, underline_at_1_2);
  encoder.forget();
  std::vector<Change> page;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) page.push_back({row, col, 'A', 0x07});
  }
  // After forget the terminal could still be in the alternate set or in other colours, so clear
  // leaves that set and resets the rendition before it erases.
  EXPECT_EQ(encoder.clear(), rmacs + sgr0 + op + clear);
  // No reset and no address for row 0: the clear just before has done the reset and left the
  // cursor at the top left. The colours still have to be set, since clear left the terminal's own.
  std::string expected = civis + white + on_black;
  for (int row = 0; row < 25; ++row) {
    // A full row ends past its last column, and the expected bytes do not count on the terminal
    // wrapping to the next one: each later row starts with its address.
    if (row > 0) expected += cup(row, 0);
    expected += std::string(80, 'A');
  }
  EXPECT_EQ(encoder.update(page, hidden), expected);
}

// The glyph of every character, sent where the cursor already stands and in
// the rendition already in force, is one printable character.
TEST(TerminalEncoder, NoCharacterReachesTheTerminalAsAControlByte) {
  for (bool utf8 : {true, false}) {
    // The element type is spelled out because a braced list in a range for must have one type, and
    // plain literals would make it int. The three attributes cover a normal cell, one with equal
    // foreground and background, and one with blink and a bright foreground.
    for (std::uint8_t attr : {std::uint8_t{0x07}, std::uint8_t{0x00}, std::uint8_t{0x8F}}) {
      TerminalEncoder encoder(xterm(ColorDepth::xterm256, utf8), pc::Adapter::color,
                              ColorDepth::xterm256);
      for (int ch = 0; ch < 256; ++ch) {
        // Its output is dropped: it pays for the motion, the colours and, without UTF-8, a change
        // of character set. The same character in the next cell then costs its glyph alone.
        encoder.update(std::vector<Change>{{0, 0, std::uint8_t(ch), attr}}, hidden);
        const std::string glyph =
            encoder.update(std::vector<Change>{{0, 1, std::uint8_t(ch), attr}}, hidden);
        SCOPED_TRACE(testing::Message() << "character " << ch << (utf8 ? " in UTF-8" : ""));
        // An empty result would pass the loop below without a single byte being checked.
        ASSERT_FALSE(glyph.empty());
        for (char byte : glyph) {
          // Plain char may be signed, and then a UTF-8 byte such as 0xE2 would compare as -30 and
          // fail the test for 0x20 and above.
          const auto b = static_cast<unsigned char>(byte);
          EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b);
        }
        if (utf8) {
          // The byte check lets 0x80 and up through, as UTF-8 needs them, so the exact comparison
          // is what ties the bytes to the right character.
          EXPECT_EQ(glyph, pc::cp437_to_utf8(std::uint8_t(ch)));
        } else {
          EXPECT_EQ(glyph.size(), 1u);
        }
        // Each character starts from an unknown terminal, so the set or colours left by the one
        // before cannot affect its result.
        encoder.forget();
      }
    }
  }
}

// Code page 437 has its horizontal line at 0xC4, and the terminal's alternate set has one at q.
// The set is entered just before the line and left before the 'x', which would otherwise be drawn
// as a line too.
TEST(TerminalEncoder, LinesComeFromTheAlternateSetWithoutUtf8) {
  TerminalEncoder encoder(xterm(ColorDepth::xterm256, false), pc::Adapter::color,
                          ColorDepth::xterm256);
  encoder.update(abc, hidden);
  // A horizontal line, then a letter again.
  EXPECT_EQ(encoder.update(std::vector<Change>{{0, 3, 0xC4, 0x07}, {0, 4, 'x', 0x07}}, hidden),
            smacs + "q" + rmacs + "x");
}

}  // namespace

// The front end's own texts (the key bar, a message that may name a file)
// reach the terminal as printable characters only.
// Text stops at the right margin; on the last row of a terminal that wraps
// at once (am without xenl), before the last cell, which would scroll the
// screen (the size message on a terminal of 3 x 20, or of 2 x 1).
TEST(TerminalEncoder, TextNeverReachesPastTheMarginOrScrolls) {
  struct Case {
    bool defers_wrap;
    int rows, columns, row, col;
    std::string shown;
  };
  // The whole text is 22 characters. At 20 columns, 20 fit, or 19 on the last row of a terminal
  // that wraps at once. One column wide, that rule leaves nothing on the last row and "P" on the
  // row above. From column 25 of 30, 5 remain.
  for (const Case& c :
       {Case{true, 3, 20, 2, 0, "Please make it large"},
        Case{false, 3, 20, 2, 0, "Please make it larg"},
        Case{false, 3, 20, 1, 0, "Please make it large"}, Case{false, 2, 1, 1, 0, ""},
        Case{false, 2, 1, 0, 0, "P"}, Case{true, 5, 30, 4, 25, "Pleas"}}) {
    host::TerminalCapabilities caps = xterm(ColorDepth::xterm256);
    caps.defers_wrap = c.defers_wrap;
    TerminalEncoder encoder(caps, pc::Adapter::color, ColorDepth::xterm256);
    encoder.set_size(c.rows, c.columns);
    encoder.clear();
    // A count no case expects, so a call that left it untouched would fail below.
    int columns = -1;
    const std::string out = encoder.text(c.row, c.col, "Please make it larger.", &columns);
    // Compares the end of the output, which leaves out the motion in front of the text. Where
    // nothing may be shown the end is empty, and the column count of 0 below decides.
    EXPECT_EQ(out.substr(out.size() - c.shown.size()), c.shown) << c.rows << "x" << c.columns;
    EXPECT_EQ(columns, static_cast<int>(c.shown.size()));
  }
}

TEST(TerminalEncoder, TextOfItsOwnSendsNoControlByte) {
  struct Case {
    std::string text;
    bool utf8;
    std::string shown;
    int columns;
  };
  for (const Case& c : {
           Case{"F1 Help", true, "F1 Help", 7},
           Case{"a \u00B7 b", true, "a \u00B7 b", 5},
           Case{"a \u00B7 b", false, "a ?? b", 6},
           Case{"bell\a esc\x1b[2J", true, "bell? esc?[2J", 13},
           Case{"c1 \xC2\x9B end", true, "c1 ?? end", 9},
           Case{"raw \x9B\xFF\xC0\xAF", true, "raw ????", 8},
           Case{"cut \xE2\x80", true, "cut ??", 6},
       }) {
    TerminalEncoder encoder(xterm(ColorDepth::xterm256, c.utf8), pc::Adapter::color,
                            ColorDepth::xterm256);
    // 26 rows, so that row 25, counted from 0, exists: the first row below the PC's 25.
    encoder.set_size(26, 80);
    encoder.clear();
    int columns = -1;
    EXPECT_EQ(encoder.text(25, 0, c.text, &columns), cup(25, 0) + c.shown) << c.text;
    EXPECT_EQ(columns, c.columns) << c.text;
  }
}

namespace {

// A terminal without civis (vt100, xterm-mono) cannot hide its cursor: a
// cursor the PC hides waits where it hides nothing.
TEST(Encoder, ACursorThatCannotBeHiddenWaitsWhereItHidesNothing) {
  struct Case {
    int rows, columns;
    // The bytes the output must end with, that is, the last motion after the cells are drawn.
    std::string parked;
  };
  // With no column to spare, the cursor waits in the terminal's last cell. At 100 columns it stays
  // on row 0 and goes from column 3, after the 'c', 77 forward to column 80, the first one right
  // of the PC's screen.
  for (const Case& c : {Case{25, 80, cup(24, 79)}, Case{26, 80, cup(25, 79)},
                        Case{30, 100, "\x1b[77C"}}) {  // from after the c: column 80
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    host::TerminalCapabilities caps = xterm(ColorDepth::xterm256);
    caps.cursor_invisible.clear();
    TerminalEncoder encoder(caps, pc::Adapter::color, ColorDepth::xterm256);
    encoder.set_size(c.rows, c.columns);
    encoder.clear();
    const std::string out = encoder.update(abc, hidden);
    // The output begins with colours and the cells, so its end alone is checked. PrintToString
    // escapes the control bytes, which would otherwise act on the terminal that shows a failure.
    EXPECT_TRUE(out.ends_with(c.parked)) << testing::PrintToString(out);
  }
}

}  // namespace
