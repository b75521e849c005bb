// The help: the credit page and the key chart with their attributes, the
// waits that only a fresh key ends, and the closing key left pending.
#include "ui/help_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/direct_screen.h"
#include "console/keyboard.h"
#include "console/runtime.h"
#include "program_fixture.h"
#include "ui/window.h"

namespace {

using ui_test::Picture;
using ui_test::ProgramFixture;
using ui_test::window_col;
using ui_test::window_height;
using ui_test::window_row;
using ui_test::window_width;
using namespace ui_test::keys;

const Picture credit_chars = {
    "╔═══════════════════════════════════════════╗",
    "║                                           ║",
    "║                                           ║",
    "║                                           ║",
    "║               C A L B R I X               ║",
    "║                                           ║",
    "║                    b y                    ║",
    "║                                           ║",
    "║          O D A N   M E R T V A L          ║",
    "║                                           ║",
    "║                                           ║",
    "║                                           ║",
    "╚═══════════════════════════════════════════╝",
};
// Each text in one colour from column 11, its leading blanks included.
const Picture credit_attrs = {
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777CCCCCCCCCCCCCCCCCC777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777EEEEEEEEEEEEE77777777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777999999999999999999999997777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "A7777777777777777777777777777777777777777777A",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
};

const Picture chart_chars = {
    "╔═══════════════════════════════════════════╗",
    "║             +SFT    +ALT    +CTR          ║",
    "║ F1  Help    Quit    Mod     SCod          ║",
    "║ F2  Base    Seg     RolB    Peek          ║",
    "║ F3  Add     Sub     RolW                  ║",
    "║ F4  Neg     Not     RolL                  ║",
    "║ F5  Inc     Dec     RorB         <%> Bin  ║",
    "║ F6  Shr     Shl     RorW         Ret Wrd  ║",
    "║ F7  Or      Xor     RorL         <-> +/-  ║",
    "║ F8  And     1-2     SexB                  ║",
    "║ F9  Mul     Div     SexW                  ║",
    "║ F0  1-3     2-3     Sum         [Hit key] ║",
    "╚═══════════════════════════════════════════╝",
};
// Key names in 0Eh, operation names in 06h, in groups of four from column
// 2; the header and "[Hit key]" all in 0Eh.
const Picture chart_attrs = {
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "A7EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE7777777777A",
    "A7EEEE6666EEEE6666EEEE6666EEEE66667777777777A",
    "A7EEEE6666EEEE6666EEEE6666EEEE66667777777777A",
    "A7EEEE6666EEEE6666EEEE6666777777777777777777A",
    "A7EEEE6666EEEE6666EEEE6666777777777777777777A",
    "A7EEEE6666EEEE6666EEEE6666EEEE6666EEEE666677A",
    "A7EEEE6666EEEE6666EEEE6666EEEE6666EEEE666677A",
    "A7EEEE6666EEEE6666EEEE6666EEEE6666EEEE666677A",
    "A7EEEE6666EEEE6666EEEE6666777777777777777777A",
    "A7EEEE6666EEEE6666EEEE6666777777777777777777A",
    "A7EEEE6666EEEE6666EEEE6666EEEEEEEEEEEEEEEEE7A",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
};

// What the window showed at each keyboard wait of a run.
struct Wait {
  Picture chars, attrs;
  int pending_keys;
  std::int16_t group_size;
};

class HelpInTheProgram : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    host.on_wait = [this](pc::Machine& m) {
      waits.push_back({ui_test::window_chars(m), ui_test::window_attrs(m), m.pending_keys(),
                       console::group_size});
    };
  }
  std::vector<Wait> waits;
};

TEST_F(HelpInTheProgram, CreditPageThenKeyChart) {
  host.add_keys({f1, key_x, key_x, shift_f1});
  run_program();

  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[1].chars, credit_chars);
  EXPECT_EQ(waits[1].attrs, credit_attrs);
  EXPECT_EQ(waits[2].chars, chart_chars);
  EXPECT_EQ(waits[2].attrs, chart_attrs);
  EXPECT_EQ(waits[2].group_size, 4);
  // Back on the panel: the rows it does not write are blank again.
  const Picture& panel = waits[3].chars;
  EXPECT_EQ(panel[1], "║00000000000000000000000000000000   00000000║");
  for (int row : {4, 8, 10}) EXPECT_EQ(panel[row], "║" + std::string(43, ' ') + "║") << row;
  EXPECT_EQ(panel[11], "║" + std::string(43, ' ') + "║");
  EXPECT_EQ(waits[3].attrs[11], "A7777" + std::string(37, '6') + "77A");
}

// F1's own keystroke, the keys typed with it and the keys typed with the
// one that closes a page are all discarded before the next page waits; the
// key that closes the chart, whatever it is, does nothing else.
TEST_F(HelpInTheProgram, OnlyAFreshKeyClosesAPage) {
  host.add_group({f1, key_a, digit_5});
  host.add_group({key_x, digit_5, f3});
  host.add_key(digit_5);
  host.add_key(shift_f1);
  run_program();

  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[1].chars, credit_chars);
  EXPECT_EQ(waits[1].pending_keys, 0);
  EXPECT_EQ(waits[2].chars, chart_chars);
  EXPECT_EQ(waits[2].pending_keys, 0);
  // No entry was opened and no operation ran.
  EXPECT_EQ(waits[3].chars[1], "║00000000000000000000000000000000   00000000║");
  EXPECT_EQ(waits[3].chars[9], "║ BASE:16   WORD #1   CHAR[ ][■]   FUNC:    ║");
  EXPECT_EQ(waits[3].chars[11], "║" + std::string(43, ' ') + "║");
}

// show_help by itself, in the window as start-up opens it.
TEST_F(ProgramFixture, LeavesTheInteriorBlankAndTheClosingKeyPending) {
  ui::win_depth = 0;
  ui::window_stack.slots[0] = {nullptr, window_row, window_col, window_height, window_width, 0, 0};
  ui::open_window();
  console::origin_row = window_row;
  console::origin_col = window_col;
  console::video_segment = console::get_video_segment();
  console::group_size = ui::layout::no_groups;
  host.add_keys({key_x, digit_5});

  ui::show_help();

  EXPECT_EQ(console::key_ready(), 1);
  EXPECT_EQ(console::peek_key(), digit_5);
  EXPECT_EQ(machine->pending_keys(), 1);
  EXPECT_EQ(console::group_size, 4);
  const Picture chars = ui_test::window_chars(*machine);
  const Picture attrs = ui_test::window_attrs(*machine);
  for (int row = 1; row <= 11; ++row) {
    EXPECT_EQ(chars[static_cast<std::size_t>(row)], "║" + std::string(43, ' ') + "║") << row;
    EXPECT_EQ(attrs[static_cast<std::size_t>(row)], "A" + std::string(43, '7') + "A") << row;
  }
  ui::close_window();
}

}  // namespace
