// The program from start to end: the window over the title at start-up, the
// screen, cursor and keyboard given back at the quit key and at the end of
// input from any wait, and the window without memory for its cells.
#include "ui/calculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/direct_screen.h"
#include "console/runtime.h"
#include "pc/bios_data_area.h"
#include "program_fixture.h"
#include "ui/window.h"

namespace {

using ui_test::Picture;
using ui_test::ProgramFixture;
using namespace ui_test::keys;

// The calculator window as it opens: all registers 0, word 1, base 16.
const Picture startup_chars = {
    "╔═══════════════════════════════════════════╗",
    "║00000000000000000000000000000000   00000000║",
    "║00000000000000000000000000000000   00000000║",
    "║00000000000000000000000000000000   00000000║",
    "║                                           ║",
    "║+0000000000     0000000000      00000000000║",
    "║+0000000000     0000000000      00000000000║",
    "║+0000000000     0000000000      00000000000║",
    "║                                           ║",
    "║ BASE:16   WORD #1   CHAR[ ][■]   FUNC:    ║",
    "║                                           ║",
    "║                                           ║",
    "╚═══════════════════════════════════════════╝",
};
// The frame in 0Ah, word 1 bright, digits of rows 1-3 in groups of four, the
// status values in 0Ch, the sample glyph in attribute 00h, cleared cells 07h.
const Picture startup_attrs = {
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AFFFF7777FFFF7777FFFF7777FFFF77776667777FFFFA",
    "AEEEE6666EEEE6666EEEE6666EEEE66666666666EEEEA",
    "AEEEE6666EEEE6666EEEE6666EEEE66666666666EEEEA",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777766666777777777766666677777777777A",
    "A6666666666666666666666666666666666666666666A",
    "A6666666666666666666666666666666666666666666A",
    "A7777777777777777777777777777777777777777777A",
    "A666666CC666666666C666666666660666666666CCCCA",
    "A7777777777777777777777777777777777777777777A",
    "A7777666666666666666666666666666666666666677A",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
};

// What the program has set up by the time it first waits for a key.
struct StartUpState {
  Picture chars, attrs;
  std::int16_t win_depth = 99;
  console::TextWindow text_window;
  pc::Machine::Cursor cursor{}, cursor_at_11_5{};
  std::int16_t origin_row = 0, origin_col = 0;
  std::uint16_t video_segment = 0;
};

TEST_F(ProgramFixture, WindowAtStartUpCellForCell) {
  StartUpState seen;
  host.on_wait = [&seen](pc::Machine& m) {
    if (!seen.chars.empty()) return;
    seen.chars = ui_test::window_chars(m);
    seen.attrs = ui_test::window_attrs(m);
    seen.win_depth = ui::win_depth;
    seen.text_window = console::text_window();
    seen.cursor = m.cursor();
    seen.origin_row = console::origin_row;
    seen.origin_col = console::origin_col;
    seen.video_segment = console::video_segment;
    // Text position (r, c) is panel cell (r, c).
    console::set_text_position(11, 5);
    seen.cursor_at_11_5 = m.cursor();
  };
  host.add_key(shift_f1);
  EXPECT_EQ(run_program(), 0);

  EXPECT_EQ(seen.chars, startup_chars);
  EXPECT_EQ(seen.attrs, startup_attrs);
  EXPECT_EQ(seen.win_depth, 0);
  EXPECT_EQ(seen.origin_row, 0);
  EXPECT_EQ(seen.origin_col, 34);
  EXPECT_EQ(seen.video_segment, 0xB800);
  EXPECT_EQ(seen.text_window.first_row, 2);
  EXPECT_EQ(seen.text_window.first_col, 36);
  EXPECT_EQ(seen.text_window.last_row, 12);
  EXPECT_EQ(seen.text_window.last_col, 78);
  // Setting the text window put the cursor on its first cell; it is hidden.
  EXPECT_EQ(seen.cursor.row, 1);
  EXPECT_EQ(seen.cursor.col, 35);
  EXPECT_EQ(seen.cursor.start, 44);
  EXPECT_EQ(seen.cursor.end, 13);
  EXPECT_FALSE(seen.cursor.visible);
  EXPECT_EQ(seen.cursor_at_11_5.row, 11);
  EXPECT_EQ(seen.cursor_at_11_5.col, 39);
}

struct AdapterCase {
  const char* name;
  pc::Adapter adapter;
  int shape_start, shape_end;  // the adapter's default cursor
};

class Quitting : public ProgramFixture, public ::testing::WithParamInterface<AdapterCase> {
 protected:
  pc::Adapter adapter() const override { return GetParam().adapter; }
};

// The quit key, with type-ahead behind it: the title's picture stands whole
// again, the cursor is below it in the default shape, no key is left.
TEST_P(Quitting, GivesBackTheTitleScreenCursorAndKeyboard) {
  const std::vector<std::uint8_t> title = title_screen();
  // Whatever shape the cursor had before, the default one is set at exit.
  machine->write_word(pc::bda::segment, pc::bda::cursor_shape, 0x0001);
  host.add_group({shift_f1, key_a, f3, shift_f1});

  EXPECT_EQ(run_program(), 0);

  EXPECT_TRUE(machine->exited());
  EXPECT_EQ(ui_test::whole_screen(*machine), title);
  const pc::Machine::Cursor cursor = machine->cursor();
  EXPECT_EQ(cursor.row, 18);
  EXPECT_EQ(cursor.col, 0);
  EXPECT_EQ(cursor.start, GetParam().shape_start);
  EXPECT_EQ(cursor.end, GetParam().shape_end);
  EXPECT_EQ(ui::win_depth, -1);
  EXPECT_EQ(machine->pending_keys(), 0);
  EXPECT_EQ(ui::window_stack.slots[0].cells, nullptr);
  // Only the title's two blank texts are still held, until the reset.
  EXPECT_EQ(console::live_allocations(), 2);
  ui::reset_program_state();
  EXPECT_EQ(console::live_allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Quitting,
                         ::testing::Values(AdapterCase{"colour", pc::Adapter::color, 6, 7},
                                           AdapterCase{"mono", pc::Adapter::mono, 12, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndOfInputCase {
  const char* name;
  std::vector<std::uint16_t> keys;  // the whole script; input ends after it
};

class EndOfInput : public ProgramFixture, public ::testing::WithParamInterface<EndOfInputCase> {};

// Wherever the program waits when the script runs out, it still shuts down
// as after the quit key.
TEST_P(EndOfInput, StillGivesTheScreenBack) {
  const std::vector<std::uint8_t> title = title_screen();
  for (std::uint16_t k : GetParam().keys) host.add_key(k);

  EXPECT_EQ(run_program(), 0);

  EXPECT_EQ(ui_test::whole_screen(*machine), title);
  EXPECT_EQ(machine->cursor().row, 18);
  EXPECT_EQ(machine->cursor().col, 0);
  EXPECT_EQ(machine->cursor().start, 6);
  EXPECT_EQ(machine->cursor().end, 7);
  EXPECT_EQ(ui::win_depth, -1);
  EXPECT_EQ(machine->pending_keys(), 0);
  EXPECT_EQ(console::live_allocations(), 2);
}

INSTANTIATE_TEST_SUITE_P(Waits, EndOfInput,
                         ::testing::Values(EndOfInputCase{"in_the_key_loop", {}},
                                           EndOfInputCase{"after_a_few_keys",
                                                          {f3, key_a, digit_1, enter}},
                                           EndOfInputCase{"on_the_credit_page", {f1}},
                                           EndOfInputCase{"on_the_key_chart", {f1, key_x}},
                                           EndOfInputCase{"in_key_code_capture", {ctrl_f1}},
                                           EndOfInputCase{"in_number_entry", {digit_1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without memory for the window's cells the window opens and works as
// usual, but nothing is put back: its last picture stays after the end.
TEST_F(ProgramFixture, WindowWithoutMemoryForItsCells) {
  const std::vector<std::uint8_t> title = title_screen();
  // The title's beep comes right before the window opens.
  host.on_beep = [](pc::Machine&) { console::fail_next_allocations(1); };
  Picture first_chars, first_attrs, last_chars, last_attrs;
  host.on_wait = [&](pc::Machine& m) {
    if (first_chars.empty()) {
      first_chars = ui_test::window_chars(m);
      first_attrs = ui_test::window_attrs(m);
    }
    last_chars = ui_test::window_chars(m);
    last_attrs = ui_test::window_attrs(m);
  };
  host.add_keys({f3, shift_f1});

  EXPECT_EQ(run_program(), 0);

  EXPECT_EQ(first_chars, startup_chars);
  EXPECT_EQ(first_attrs, startup_attrs);
  EXPECT_EQ(ui_test::window_chars(*machine), last_chars);
  EXPECT_EQ(ui_test::window_attrs(*machine), last_attrs);
  EXPECT_EQ(test_support::screen_text(*machine, 9, 74, 3), "ADD");
  // Outside the window the title's picture is untouched.
  const std::vector<std::uint8_t> screen = ui_test::whole_screen(*machine);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const bool in_window = row <= 12 && col >= 34 && col <= 78;
      if (in_window) continue;
      const auto at = static_cast<std::size_t>(row * 160 + col * 2);
      ASSERT_EQ(screen[at], title[at]) << row << "," << col;
      ASSERT_EQ(screen[at + 1], title[at + 1]) << row << "," << col;
    }
  }
  EXPECT_EQ(machine->cursor().row, 18);
  EXPECT_EQ(machine->cursor().col, 0);
  EXPECT_EQ(machine->cursor().start, 6);
  EXPECT_EQ(ui::win_depth, -1);
  EXPECT_EQ(console::live_allocations(), 2);  // the title's blank texts only
}

// Without memory for the title's blank texts the title and the window look
// and behave as usual.
TEST_F(ProgramFixture, TitleWithoutMemoryForItsBlankTexts) {
  const std::vector<std::uint8_t> title = title_screen();
  console::fail_next_allocations(2);
  Picture first_chars;
  host.on_wait = [&](pc::Machine& m) {
    if (first_chars.empty()) first_chars = ui_test::window_chars(m);
  };
  host.add_key(shift_f1);

  EXPECT_EQ(run_program(), 0);

  EXPECT_EQ(first_chars, startup_chars);
  EXPECT_EQ(ui_test::whole_screen(*machine), title);
  EXPECT_EQ(console::live_allocations(), 0);
}

}  // namespace
