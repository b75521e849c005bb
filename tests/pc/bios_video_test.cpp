/*
 * Calls the video BIOS through interrupt 10h and checks the registers it returns, the text memory
 * it writes and the words it keeps in the BIOS data area. Each test builds its own machine, so no
 * state passes between tests. A call's first argument is AX, with the function number in the high
 * byte: 0x0200 is function 02h. Text cells are words with the character low and the attribute
 * high, 160 bytes to a row of 80.
 */
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using pc::RegisterBlock;
namespace bda = pc::bda;

// Registers left out go in as 0, which selects page 0 where a function takes its page in BH.
RegisterBlock call10(pc::Machine& m, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                     std::uint16_t dx = 0) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.software_interrupt(0x10, r);
  return r;
}

TEST(BiosVideo, AdaptersStartInTheirTextModes) {
  pc::Machine color(pc::Adapter::color);
  // Bits 4 and 5 of the equipment word give the initial video mode: 20h is 80-column color, 30h is
  // monochrome.
  EXPECT_EQ(color.read_word(bda::segment, bda::equipment) & 0x30, 0x20);
  EXPECT_EQ(color.video_mode(), 3);
  EXPECT_EQ(color.displayed_segment(), 0xB800);
  EXPECT_EQ(color.read_word(bda::segment, bda::crtc_port), 0x3D4);

  pc::Machine mono(pc::Adapter::mono);
  EXPECT_EQ(mono.read_word(bda::segment, bda::equipment) & 0x30, 0x30);
  EXPECT_EQ(mono.video_mode(), 7);
  EXPECT_EQ(mono.displayed_segment(), 0xB000);
  EXPECT_EQ(mono.read_word(bda::segment, bda::crtc_port), 0x3B4);
  EXPECT_EQ(mono.read_word(0xB000, 0), 0x0720);
}

TEST(BiosVideo, GetModeReportsModeColumnsAndActivePage) {
  pc::Machine m;
  m.select_active_page(2);
  const RegisterBlock r = call10(m, 0x0F00);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(r.bh(), 2);
  // A page takes 1000h bytes, so page 2 starts at offset 2000h, which is 200h paragraphs above
  // B800h.
  EXPECT_EQ(m.displayed_segment(), 0xBA00);
  EXPECT_EQ(m.read_word(bda::segment, bda::page_start), 0x2000);
}

TEST(BiosVideo, SetModeClearsThePageAndHomesTheCursor) {
  pc::Machine m;
  m.write_word(0xB800, 160 * 5 + 10, 0x4E41);
  call10(m, 0x0200, 0, 0, 0x0A14);  // cursor to row 10, column 20
  // Leaving page 0 first makes the later check of the active page show that the mode set went back
  // to it.
  m.select_active_page(1);
  call10(m, 0x0003);
  EXPECT_EQ(m.read_word(0xB800, 160 * 5 + 10), 0x0720);
  EXPECT_EQ(m.active_page(), 0);
  EXPECT_EQ(m.read_word(bda::segment, bda::cursor_pos), 0);
  EXPECT_EQ(m.read_word(bda::segment, bda::video_columns), 80);
  EXPECT_EQ(m.read_byte(bda::segment, bda::video_rows), 24);
}

TEST(BiosVideo, CursorPositionRoundTripsPerPageThroughTheDataArea) {
  pc::Machine m;
  call10(m, 0x0200, 0x0000, 0, 0x1205);  // page 0: row 18, column 5
  call10(m, 0x0200, 0x0100, 0, 0x0307);  // page 1: row 3, column 7
  // Each page has its own word, row high and column low: 1205h is row 18, column 5, and setting
  // page 1 must not change it.
  EXPECT_EQ(m.read_word(bda::segment, bda::cursor_pos), 0x1205);
  EXPECT_EQ(m.read_word(bda::segment, bda::cursor_pos_of(1)), 0x0307);
  RegisterBlock r = call10(m, 0x0300, 0x0000);
  EXPECT_EQ(r.dh(), 18);
  EXPECT_EQ(r.dl(), 5);
  r = call10(m, 0x0300, 0x0100);
  EXPECT_EQ(r.dh(), 3);
  EXPECT_EQ(r.dl(), 7);
}

TEST(BiosVideo, CursorShapeRoundTripsAndHidesWithBit5) {
  pc::Machine m;
  EXPECT_EQ(m.cursor().start, 6);
  EXPECT_EQ(m.cursor().end, 7);
  call10(m, 0x0100, 0, 0x2C0D);
  EXPECT_EQ(m.read_word(bda::segment, bda::cursor_shape), 0x2C0D);
  EXPECT_FALSE(m.cursor().visible);
  const RegisterBlock r = call10(m, 0x0300);
  EXPECT_EQ(r.ch(), 0x2C);
  EXPECT_EQ(r.cl(), 0x0D);
  call10(m, 0x0100, 0, 0x000D);
  EXPECT_TRUE(m.cursor().visible);
  EXPECT_EQ(m.cursor().start, 0);
  EXPECT_EQ(m.cursor().end, 13);
}

TEST(BiosVideo, WriteCharAttrRepeatsWithoutMovingTheCursor) {
  pc::Machine m;
  call10(m, 0x0200, 0, 0, 0x0322);  // row 3, column 34
  call10(m, 0x09CD, 0x000A, 43);    // 43 x CDh in 0Ah
  for (int c = 34; c < 77; ++c) EXPECT_EQ(m.read_word(0xB800, 3 * 160 + c * 2), 0x0ACD) << c;
  // The run fills columns 34 to 76, so column 77 must still be blank.
  EXPECT_EQ(m.read_word(0xB800, 3 * 160 + 77 * 2), 0x0720);
  EXPECT_EQ(m.read_word(bda::segment, bda::cursor_pos), 0x0322);
  // Writes on page 1 land in page 1's memory.
  call10(m, 0x0200, 0x0100, 0, 0x0000);
  call10(m, 0x0941, 0x0107, 1);
  EXPECT_EQ(m.read_word(0xB900, 0), 0x0741);
  // A count beyond the page's end stops at the end.
  call10(m, 0x0200, 0, 0, 0x184F);
  // The cursor is at row 24, column 79, the last cell, at byte 3998. Only one of the 500 fits, and
  // the word at 4000 stays blank.
  call10(m, 0x0958, 0x0007, 500);
  EXPECT_EQ(m.read_word(0xB800, 24 * 160 + 79 * 2), 0x0758);
  EXPECT_EQ(m.read_word(0xB800, 4000), 0x0720);
}

TEST(BiosVideo, MonoModeWritesAtB000) {
  pc::Machine m(pc::Adapter::mono);
  call10(m, 0x0941, 0x0070, 2);
  EXPECT_EQ(m.read_word(0xB000, 0), 0x7041);
  // Bytes 2 and 3 are the second cell, which shows that the count of 2 was honored.
  EXPECT_EQ(m.displayed_page()[2], 0x41);
  EXPECT_EQ(m.displayed_page()[3], 0x70);
}

TEST(BiosVideo, EveryCallLetsEmulatedTimePass) {
  pc::Machine m;
  const auto before = m.emulated_us();
  call10(m, 0x0F00);
  EXPECT_GT(m.emulated_us(), before);
}

}  // namespace
