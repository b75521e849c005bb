/*
 * Exercises the routines that store cells straight into video memory, against a simulated PC whose
 * memory is read back afterwards. Besides the cells, the tests count reads of the CRT status port,
 * since that count shows whether a routine waited for the retrace. Text goes where the console's
 * globals point, so a test sets the segment, group size and text position before it calls
 * put_text, which moves the column on. The rectangle routines take their place as arguments and
 * choose colour or monochrome memory by the equipment word instead, and several tests set the two
 * sources against each other.
 */
#include "console/direct_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using console_test::color_page0;
using console_test::color_page1;
using console_test::ConsoleTest;
using console_test::mono_page;
using console_test::MonoConsoleTest;

// --- video segment ---------------------------------------------------------

using VideoSegmentTest = ConsoleTest;

// A colour text page takes 1000h bytes, which is 100h in segment terms, so page 3 lies at B800h +
// 300h = BB00h.
TEST_F(VideoSegmentTest, FollowsTheModeAndTheActivePage) {
  EXPECT_EQ(console::get_video_segment(), color_page0);
  machine.select_active_page(1);
  EXPECT_EQ(console::get_video_segment(), color_page1);
  machine.select_active_page(3);
  EXPECT_EQ(console::get_video_segment(), 0xBB00);
  machine.select_mode(7);
  EXPECT_EQ(console::get_video_segment(), mono_page);
}

// --- put_text --------------------------------------------------------------

class PutTextTest : public ConsoleTest {
 protected:
  // put_text works from these globals, so both must be set before the first call. A group of 81 is
  // longer than an 80-cell row, so a text of one row keeps a single intensity unless a test asks
  // for a smaller group.
  PutTextTest() {
    console::video_segment = console::get_video_segment();
    console::group_size = 81;
  }
  // A cell is a word with the glyph in its low byte and the attribute in its high byte; both
  // readers look at row 0 of colour page 0.
  std::uint8_t char_at(int col) const { return cell(color_page0, 0, col) & 0xFF; }
  std::uint8_t attr_at(int col) const { return cell(color_page0, 0, col) >> 8; }
};

// One text to write and what it must leave. The expected list needs as many entries as the length,
// because the test indexes it once for each cell.
struct GroupCase {
  std::uint8_t attribute;
  std::int16_t group_size;
  int length;
  std::vector<std::uint8_t> expected;  // attribute of each cell
};
// GoogleTest finds this printer through the type's namespace and uses it to describe a failing
// case in readable form.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << "attribute " << std::hex << int{c.attribute} << std::dec << ", group " << c.group_size
      << ", " << c.length << " cells";
}

class PutTextGroupTest : public PutTextTest, public ::testing::WithParamInterface<GroupCase> {};

// Writes a text of the given length from column 0 and checks each glyph and attribute, then that
// the column moved on by exactly that length.
TEST_P(PutTextGroupTest, FlipsIntensityEveryGroup) {
  const GroupCase& c = GetParam();
  console::group_size = c.group_size;
  std::string text;
  for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('A' + i % 26));
  console::put_text(text.c_str(), c.attribute, 80);

  EXPECT_EQ(console::text_col, c.length);
  for (int i = 0; i < c.length; ++i) {
    EXPECT_EQ(char_at(i), text[static_cast<std::size_t>(i)]) << "cell " << i;
    EXPECT_EQ(attr_at(i), c.expected[static_cast<std::size_t>(i)]) << "cell " << i;
  }
  // The cell after the text must be untouched. For the 80-cell case, column 80 works out to offset
  // 160, which is the first cell of row 1.
  EXPECT_EQ(cell(color_page0, 0, c.length), console::blank_cell);
}

std::vector<std::uint8_t> repeat(std::uint8_t attribute, int count) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count), attribute);
}
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Flipping toggles bit 3 of the attribute, so 0Eh becomes 06h and 06h becomes 0Eh, and the last
// group may be short: 10 cells in groups of 4 give 4, 4 and 2. Lengths just below, at and above a
// group's size cover the edges.
INSTANTIATE_TEST_SUITE_P(
    Groups, PutTextGroupTest,
    ::testing::Values(
        GroupCase{0x0E, 4, 10, concat({repeat(0x0E, 4), repeat(0x06, 4), repeat(0x0E, 2)})},
        GroupCase{0x06, 4, 10, concat({repeat(0x06, 4), repeat(0x0E, 4), repeat(0x06, 2)})},
        GroupCase{0x0E, 81, 80, repeat(0x0E, 80)}, GroupCase{0x07, 1, 4, {0x07, 0x0F, 0x07, 0x0F}},
        GroupCase{0x0E, 4, 32,
                  concat({repeat(0x0E, 4), repeat(0x06, 4), repeat(0x0E, 4), repeat(0x06, 4),
                          repeat(0x0E, 4), repeat(0x06, 4), repeat(0x0E, 4), repeat(0x06, 4)})},
        GroupCase{0x0E, 4, 3, repeat(0x0E, 3)}, GroupCase{0x06, 81, 13, repeat(0x06, 13)},
        GroupCase{0x07, 3, 17,
                  concat({repeat(0x07, 3), repeat(0x0F, 3), repeat(0x07, 3), repeat(0x0F, 3),
                          repeat(0x07, 3), repeat(0x0F, 2)})},
        GroupCase{0x07, 10, 20, concat({repeat(0x07, 10), repeat(0x0F, 10)})},
        // One group for the whole text, of one cell and of more.
        GroupCase{0x0C, 81, 1, repeat(0x0C, 1)}, GroupCase{0x0C, 81, 4, repeat(0x0C, 4)},
        GroupCase{0x0C, 5, 5, repeat(0x0C, 5)}, GroupCase{0x0C, 81, 7, repeat(0x0C, 7)},
        GroupCase{0x0C, 8, 8, repeat(0x0C, 8)}, GroupCase{0x0C, 81, 9, repeat(0x0C, 9)},
        GroupCase{0x0C, 81, 15, repeat(0x0C, 15)}, GroupCase{0x0C, 81, 37, repeat(0x0C, 37)},
        // Never set by the program; one endless group rather than a division by zero.
        GroupCase{0x0E, 0, 6, repeat(0x0E, 6)}));

// Cells that run past the end of the megabyte wrap to its start, each
// stored as the 8086 stores a word, in one group or in groups that change
// intensity across the wrap.
TEST_F(PutTextTest, CellsWrapAtTheEndOfTheMegabyte) {
  // FFFFh:000Ch is linear FFFFCh, so two cells fill the last four bytes of the megabyte and the
  // third lands at 00000h. With groups of 3 the flip comes at the fourth cell, already past the
  // wrap, hence 0F44h there.
  for (const std::int16_t group : {81, 3}) {
    SCOPED_TRACE("group " + std::to_string(group));
    console::group_size = group;
    console::video_segment = 0xFFFF;
    // Set again on each pass, since the previous put_text left the column at 10.
    console::text_col = 6;  // offset 0Ch: linear FFFFCh
    console::put_text("ABCD", 0x07, 80);
    EXPECT_EQ(machine.read_word(0xFFFF, 0x0C), 0x0741);
    EXPECT_EQ(machine.read_word(0xFFFF, 0x0E), 0x0742);
    EXPECT_EQ(machine.read_word(0x0000, 0x00), 0x0743);
    EXPECT_EQ(machine.read_word(0x0000, 0x02), group == 3 ? 0x0F44 : 0x0744);
    EXPECT_TRUE(machine.interrupts_enabled());
  }
}

// The shorter of text and limit decides how many cells are written; a limit of zero or below
// writes none.
TEST_F(PutTextTest, LimitCapsTheCellsWritten) {
  const struct {
    const char* text;
    int limit;
    int written;
  } cases[] = {{"ABCDEFGH", 0, 0}, {"", 80, 0},    {"ABCDEFGH", 1, 1},
               {"ABCDEFGH", 5, 5}, {"ABC", 80, 3}, {"ABCDEFGH", -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.limit));
    // Setting the mode clears the screen between cases. Without it, the "ABC" case would find the
    // fourth letter of the five-cell case before it where a blank is expected.
    machine.select_mode(3);
    console::text_col = 0;
    const auto reads = machine.crt_status_reads();
    console::put_text(c.text, 0x07, c.limit);
    EXPECT_EQ(console::text_col, c.written);
    for (int i = 0; i < c.written; ++i) EXPECT_EQ(char_at(i), c.text[i]);
    EXPECT_EQ(cell(color_page0, 0, c.written), console::blank_cell);
    // With nothing to write there must be no wait either, so the status port stays unread.
    if (c.written == 0) {
      EXPECT_EQ(machine.crt_status_reads(), reads);
    }
  }
}

// Origin and text position add up: row 0 + 1 and column 34 + 2 give cell 1,36, at offset 160 + 72
// = 232. The second call sets no position and must carry on at text column 4, which is screen
// column 38.
TEST_F(PutTextTest, WritesAtPanelCoordinatesAndContinuesTheLine) {
  console::origin_row = 0;
  console::origin_col = 34;
  console::text_row = 1;
  console::text_col = 2;
  console::put_text("AB", 0x0F, 80);
  EXPECT_EQ(machine.read_word(color_page0, 232), 0x0F41);
  EXPECT_EQ(cell(color_page0, 1, 36), 0x0F41);
  console::put_text("C", 0x07, 1);
  EXPECT_EQ(console::text_col, 5);
  EXPECT_EQ(cell(color_page0, 1, 37), 0x0F42);
  EXPECT_EQ(cell(color_page0, 1, 38), 0x0743);
}

// Codes such as 07h, 0Ah and 0Dh must take a cell like any other and not act as controls. Zero is
// left out because it ends the string. The 255 cells run on over the row ends into row 3, and just
// the glyphs are compared, as the intensity flips after 81 cells.
TEST_F(PutTextTest, StoresEveryByteAsItsGlyph) {
  std::string text;
  for (int c = 1; c <= 0xFF; ++c) text.push_back(static_cast<char>(c));
  console::put_text(text.c_str(), 0x07, 0xFF);
  for (int c = 1; c <= 0xFF; ++c) {
    EXPECT_EQ(machine.read_byte(color_page0, static_cast<std::uint16_t>((c - 1) * 2)), c);
  }
}

TEST_F(PutTextTest, WaitsForARetraceBeforeEachCellOnColour) {
  // The reads that the waits make one at a time, on a Machine of its own:
  // for each cell, until bit 0 reads 0, then until it reads 1.
  pc::Machine reference;
  // Both machines take the same three reads, so the comparison starts from an equal count and an
  // equal point of the beam.
  for (int i = 0; i < 3; ++i) {
    machine.in_byte(0x3DA);
    reference.in_byte(0x3DA);
  }
  for (int cell = 0; cell < 10; ++cell) {
    while (reference.in_byte(0x3DA) & 1) {
    }
    while (!(reference.in_byte(0x3DA) & 1)) {
    }
  }
  const auto reads = machine.crt_status_reads();
  console::put_text("0123456789", 0x07, 80);
  // Each cell sees the end of one retrace and the start of the next.
  EXPECT_GE(machine.crt_status_reads() - reads, 20u);
  // Equal totals mean put_text read the port exactly as often as the plain loops did; the one
  // further read on each machine then shows that both stand at the same phase.
  EXPECT_EQ(machine.crt_status_reads(), reference.crt_status_reads());
  EXPECT_EQ(machine.in_byte(0x3DA), reference.in_byte(0x3DA));
  EXPECT_TRUE(machine.interrupts_enabled());
}

// put_text writes to the stored segment, so it has to be fetched again after the page change; the
// fixture stored that of page 0.
TEST_F(PutTextTest, WritesTheActivePage) {
  machine.select_active_page(1);
  console::video_segment = console::get_video_segment();
  console::put_text("P1", 0x07, 80);
  EXPECT_EQ(cell(color_page1, 0, 0), 0x0750);
  EXPECT_EQ(cell(color_page0, 0, 0), console::blank_cell);
}

// The BIOS says mode 7 while the equipment word still says colour: put_text
// follows the mode, the rectangle routines follow the equipment word.
TEST_F(PutTextTest, ModeSevenWritesDirectlyWhateverTheEquipmentWord) {
  machine.select_mode(7);
  console::video_segment = console::get_video_segment();
  const auto reads = machine.crt_status_reads();
  console::put_text("MONO", 0x07, 80);
  // Text for the B000h segment is stored without a single status read.
  EXPECT_EQ(machine.crt_status_reads(), reads);
  EXPECT_EQ(cell(mono_page, 0, 0), 0x074D);

  // The equipment word still says colour, so this clears four cells at B800h with at least two
  // reads each, which makes 8. The text at B000h must survive it, as the last check confirms.
  console::clear_rect(0, 0, 1, 4);
  EXPECT_GE(machine.crt_status_reads() - reads, 8u);
  set_cell(color_page0, 2, 0, 0x1E58);
  std::vector<console::ScreenCell> saved(1);
  console::save_rect(2, 0, 1, 1, saved.data());
  EXPECT_EQ(saved[0], 0x1E58);
  EXPECT_EQ(cell(mono_page, 0, 0), 0x074D);
}

// The reverse mix: the equipment word says monochrome but the stored segment is still B800h, so
// the one cell written must wait for its retrace.
TEST_F(PutTextTest, SynchronisesWhenTheSegmentIsNotMonochrome) {
  set_equipment_video_bits(pc::equipment::mono_80x25);
  const auto reads = machine.crt_status_reads();
  console::put_text("X", 0x07, 80);
  EXPECT_GE(machine.crt_status_reads() - reads, 2u);
}

// --- rectangles ------------------------------------------------------------

class RectTest : public ConsoleTest {
 protected:
  // Every cell of page `segment` gets a value of its own.
  void paint(std::uint16_t segment) {
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) set_cell(segment, row, col, pattern(row, col));
    }
  }
  // The largest value is 1999 * 7 + 0101h = 14250, so nothing overflows 16 bits and no two cells
  // match. No cell gets 0720h either, so a cleared cell always counts as changed.
  static std::uint16_t pattern(int row, int col) {
    return static_cast<std::uint16_t>((row * 80 + col) * 7 + 0x0101);
  }
  // Cells of the page that differ from the pattern, outside the rectangle.
  int changed_outside(std::uint16_t segment, int top, int left, int height, int width) const {
    // An empty rectangle has no inside, so calling this with 0, 0, 0, 0 compares the whole page.
    int changed = 0;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const bool inside = row >= top && row < top + height && col >= left && col < left + width;
        if (!inside && cell(segment, row, col) != pattern(row, col)) ++changed;
      }
    }
    return changed;
  }
};

// Cells are saved row by row without gaps: with width 5, index 5 is the start of the second row
// and index 19 = 3 * 5 + 4 is the bottom right cell, at 5,7.
TEST_F(RectTest, SaveClearRestoreRoundTrip) {
  paint(color_page0);
  std::vector<console::ScreenCell> saved(4 * 5);
  console::save_rect(2, 3, 4, 5, saved.data());
  EXPECT_EQ(saved[0], pattern(2, 3));
  EXPECT_EQ(saved[4], pattern(2, 7));
  EXPECT_EQ(saved[5], pattern(3, 3));
  EXPECT_EQ(saved[19], pattern(5, 7));

  console::clear_rect(2, 3, 4, 5);
  for (int row = 2; row < 6; ++row) {
    for (int col = 3; col < 8; ++col) EXPECT_EQ(cell(color_page0, row, col), 0x0720);
  }
  EXPECT_EQ(changed_outside(color_page0, 2, 3, 4, 5), 0);

  console::restore_rect(2, 3, 4, 5, saved.data());
  EXPECT_EQ(changed_outside(color_page0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(machine.interrupts_enabled());
}

// The bottom right cell is row 0 + 13 - 1 = 12 and column 34 + 45 - 1 = 78. Column 79 stays
// outside, so a rectangle one column too wide would show up as a change.
TEST_F(RectTest, TheCalculatorWindowRoundTrips) {
  paint(color_page0);
  std::vector<console::ScreenCell> saved(13 * 45);
  console::save_rect(0, 34, 13, 45, saved.data());
  console::clear_rect(0, 34, 13, 45);
  EXPECT_EQ(cell(color_page0, 12, 78), 0x0720);
  EXPECT_EQ(changed_outside(color_page0, 0, 34, 13, 45), 0);
  console::restore_rect(0, 34, 13, 45, saved.data());
  EXPECT_EQ(changed_outside(color_page0, 0, 0, 0, 0), 0);
}

TEST_F(RectTest, NullBufferOrNoRowsTouchesNothing) {
  paint(color_page0);
  const auto reads = machine.crt_status_reads();
  console::save_rect(2, 3, 4, 5, nullptr);
  console::restore_rect(2, 3, 4, 5, nullptr);
  // The filler serves both directions: it must still be in the buffer after the saves, and the
  // restores must not bring it to the screen.
  std::vector<console::ScreenCell> saved(4, 0x1234);
  for (std::int16_t height : {0, -1}) {
    console::save_rect(2, 3, height, 4, saved.data());
    console::restore_rect(2, 3, height, 4, saved.data());
    console::clear_rect(2, 3, height, 4);
  }
  console::clear_rect(2, 3, 4, 0);
  EXPECT_EQ(saved, std::vector<console::ScreenCell>(4, 0x1234));
  EXPECT_EQ(changed_outside(color_page0, 0, 0, 0, 0), 0);
  EXPECT_EQ(machine.crt_status_reads(), reads);
  EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(RectTest, WaitsForARetraceBeforeEachCellOnColour) {
  // The plus turns each lambda into a plain function pointer, so that the three share one type and
  // fit in one list. They capture nothing, which that conversion requires.
  for (auto transfer : {+[] { console::clear_rect(1, 1, 3, 4); },
                        +[] {
                          console::ScreenCell buffer[12] = {};
                          console::save_rect(1, 1, 3, 4, buffer);
                        },
                        +[] {
                          const console::ScreenCell buffer[12] = {};
                          console::restore_rect(1, 1, 3, 4, buffer);
                        }}) {
    // The same reads as each cell's two loops of single reads would make,
    // on a Machine of its own at the same point of the beam.
    pc::Machine reference;
    while (reference.crt_status_reads() < machine.crt_status_reads()) reference.in_byte(0x3DA);
    // Three rows of four make 12 cells. The reference has just caught up with the machine's total,
    // including the extra read made after the transfer before.
    for (int cell = 0; cell < 12; ++cell) {
      while (reference.in_byte(0x3DA) & 1) {
      }
      while (!(reference.in_byte(0x3DA) & 1)) {
      }
    }
    const auto reads = machine.crt_status_reads();
    transfer();
    // Two reads for each of 12 cells is the least a wait can take; the next check asks for the
    // exact number.
    EXPECT_GE(machine.crt_status_reads() - reads, 24u);
    EXPECT_EQ(machine.crt_status_reads(), reference.crt_status_reads());
    EXPECT_TRUE(machine.interrupts_enabled());
    machine.in_byte(0x3DA);  // the next transfer starts at the other phase
  }
}

// Unlike put_text, which can be pointed at any page, the rectangles stay on page 0 while page 1 is
// displayed.
TEST_F(RectTest, WorkOnPageZeroWhateverPageIsActive) {
  machine.select_active_page(1);
  paint(color_page0);
  paint(color_page1);
  console::clear_rect(0, 0, 1, 2);
  EXPECT_EQ(cell(color_page0, 0, 0), 0x0720);
  EXPECT_EQ(cell(color_page1, 0, 0), pattern(0, 0));
  std::vector<console::ScreenCell> saved(1);
  console::save_rect(1, 1, 1, 1, saved.data());
  EXPECT_EQ(saved[0], pattern(1, 1));
  // Page 1 is changed here on purpose, so the final check leaves out this cell and expects the
  // rest of that page intact. The restore goes to another place than the save, as the buffer holds
  // cells without a position.
  set_cell(color_page1, 1, 1, 0);
  console::restore_rect(2, 2, 1, 1, saved.data());
  EXPECT_EQ(cell(color_page0, 2, 2), pattern(1, 1));
  EXPECT_EQ(changed_outside(color_page1, 1, 1, 1, 1), 0);
}

// Equipment bits that say monochrome send the rectangles to B000h without
// waiting, even while the BIOS runs a colour mode.
TEST_F(RectTest, MonochromeEquipmentBitsMoveRowsDirectly) {
  set_equipment_video_bits(pc::equipment::mono_80x25);
  paint(mono_page);
  const auto reads = machine.crt_status_reads();
  std::vector<console::ScreenCell> saved(2 * 3);
  console::save_rect(4, 5, 2, 3, saved.data());
  console::clear_rect(4, 5, 2, 3);
  EXPECT_EQ(cell(mono_page, 5, 7), 0x0720);
  EXPECT_EQ(cell(color_page0, 5, 7), 0x0720);
  EXPECT_EQ(changed_outside(mono_page, 4, 5, 2, 3), 0);
  console::restore_rect(4, 5, 2, 3, saved.data());
  EXPECT_EQ(changed_outside(mono_page, 0, 0, 0, 0), 0);
  // Saving, clearing and restoring six cells each must leave the status port unread.
  EXPECT_EQ(machine.crt_status_reads(), reads);
}

// --- the monochrome adapter ------------------------------------------------

TEST_F(MonoConsoleTest, EverythingGoesToB000WithoutWaiting) {
  // This fixture does not prepare put_text's globals, so the test sets them itself.
  console::video_segment = console::get_video_segment();
  console::group_size = 81;
  EXPECT_EQ(console::video_segment, mono_page);
  const auto reads = machine.crt_status_reads();
  // Clearing comes first because the text goes to row 1, inside the cleared rows, and would be
  // wiped otherwise.
  console::clear_rect(0, 0, 2, 80);
  console::text_row = 1;
  console::put_text("HI", 0x0F, 80);
  EXPECT_EQ(cell(mono_page, 1, 0), 0x0F48);
  EXPECT_EQ(cell(mono_page, 1, 1), 0x0F49);
  EXPECT_EQ(machine.crt_status_reads(), reads);
}

// --- single synchronised cell -------------------------------------------------

TEST_F(ConsoleTest, PutCellSyncedWaitsAndStores) {
  const auto reads = machine.crt_status_reads();
  // The target is given as a segment and a byte offset, independent of the text position: 162 =
  // 160 + 2 is row 1, column 1.
  console::put_cell_synced(color_page1, 162, 0x4E21);
  EXPECT_EQ(cell(color_page1, 1, 1), 0x4E21);
  EXPECT_GE(machine.crt_status_reads() - reads, 2u);
  EXPECT_TRUE(machine.interrupts_enabled());
}

}  // namespace
