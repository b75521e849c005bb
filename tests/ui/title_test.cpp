// The title animation: its final picture in colour and in the plain modes,
// the pictures between frames, centring of texts of other lengths, and blank
// texts made without heap memory.
#include "ui/title.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/bios_text.h"
#include "console/runtime.h"
#include "program_fixture.h"

namespace {

using ui_test::Picture;
using ui_test::ProgramFixture;

constexpr char title[] = "C A L B R I X";
constexpr char credit[] = "ODAN  MERTVAL";

// Rows 8-16, columns 28-52 after the animation.
constexpr int region_row = 8, region_col = 28, region_height = 9, region_width = 25;
const Picture final_chars = {
    "   ╔═════════════════╗   ", "   ║ ╔═════════════╗ ║   ", "   ║ ║C A L B R I X║ ║   ",
    "   ║ ║             ║ ║   ", "   ║ ║     BY      ║ ║   ", "   ║ ║             ║ ║   ",
    "   ║ ║ODAN  MERTVAL║ ║   ", "   ║ ╚═════════════╝ ║   ", "   ╚═════════════════╝   ",
};
// t: the title's attribute, b: that of "B", "Y" and the blanks behind them,
// c: the credit's; the frames in 0Ah over every mode; 7: never written.
const Picture final_attrs = {
    "777AAAAAAAAAAAAAAAAAAA777", "777A7AAAAAAAAAAAAAAA7A777", "777A7AtttttttttttttA7A777",
    "777A7A7777777777777A7A777", "777A7A7b777bb777b77AbA77b", "777A7A7777777777777A7A777",
    "777A7AcccccccccccccA7A777", "777A7AAAAAAAAAAAAAAA7A777", "777AAAAAAAAAAAAAAAAAAA777",
};

struct ModeCase {
  const char* name;
  pc::Adapter adapter;
  int mode;  // selected before the title; -1: the adapter's own
  char title_attr, letter_attr, credit_attr;
};

// The final attributes with the colours of one mode filled in.
Picture final_attrs_in(char title_attr, char letter_attr, char credit_attr) {
  Picture rows = final_attrs;
  for (std::string& row : rows) {
    for (char& a : row) {
      if (a == 't') a = title_attr;
      if (a == 'b') a = letter_attr;
      if (a == 'c') a = credit_attr;
    }
  }
  return rows;
}

class TitlePicture : public ProgramFixture, public ::testing::WithParamInterface<ModeCase> {
 protected:
  pc::Adapter adapter() const override { return GetParam().adapter; }
};

// The final picture, and nothing but blanks around it.
void expect_final_picture(const pc::Machine& m, const Picture& attrs) {
  EXPECT_EQ(ui_test::char_picture(m, region_row, region_col, region_height, region_width),
            final_chars);
  EXPECT_EQ(ui_test::attr_picture(m, region_row, region_col, region_height, region_width), attrs);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const bool in_region = row >= region_row && row < region_row + region_height &&
                             col >= region_col && col < region_col + region_width;
      if (in_region) continue;
      ASSERT_EQ(test_support::screen_char(m, row, col), ' ') << row << "," << col;
    }
  }
}

TEST_P(TitlePicture, FinalPictureCursorAndBeep) {
  if (GetParam().mode >= 0) machine->select_mode(static_cast<std::uint8_t>(GetParam().mode));
  // What was on the screen before is cleared away.
  console::write_text_at("stale text", 0x4F, 12, 0);

  ui::play_title(title, credit);

  const ModeCase& c = GetParam();
  expect_final_picture(*machine, final_attrs_in(c.title_attr, c.letter_attr, c.credit_attr));
  // draw_frame leaves the cursor inside the outer frame's corner.
  EXPECT_EQ(machine->cursor().row, 9);
  EXPECT_EQ(machine->cursor().col, 32);
  ASSERT_EQ(host.tones().size(), 1u);
  EXPECT_NEAR(host.tones()[0], 2998.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TitlePicture,
    ::testing::Values(ModeCase{"colour_text_mode_3", pc::Adapter::color, -1, '1', '2', '4'},
                      ModeCase{"mono_mode_7", pc::Adapter::mono, -1, '7', '7', '7'},
                      ModeCase{"grey_text_mode_2", pc::Adapter::color, 2, '7', '7', '7'}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole screen at the end of frame k (1 to 10), before the frames: the
// title on row k over blanks on the rows above, "B" and "Y" at their k-th
// columns with blanks on their earlier ones, the credit on row 24 - k over
// blanks below.
std::vector<std::uint8_t> screen_after_frame(int k) {
  std::vector<std::uint8_t> screen(4000);
  auto put = [&screen](int row, int col, char ch, std::uint8_t attr) {
    const auto at = static_cast<std::size_t>(row * 160 + col * 2);
    screen[at] = static_cast<std::uint8_t>(ch);
    screen[at + 1] = attr;
  };
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) put(row, col, ' ', 0x07);
  }
  for (int i = 0; i < 13; ++i) {
    for (int row = 0; row < k; ++row) put(row, 34 + i, ' ', 0x01);
    put(k, 34 + i, title[i], 0x01);
    put(24 - k, 34 + i, credit[i], 0x04);
    for (int row = 25 - k; row < 25; ++row) put(row, 34 + i, ' ', 0x04);
  }
  for (int j = 1; j < k; ++j) {
    put(12, 4 * j - 1, ' ', 0x02);
    put(12, 80 - 4 * j, ' ', 0x02);
  }
  put(12, 4 * k - 1, 'B', 0x02);
  put(12, 80 - 4 * k, 'Y', 0x02);
  return screen;
}

// Every character costs two BIOS calls, and the mode query and the clear four
// in all, so frame k is complete after 112 x k video calls.
TEST_F(ProgramFixture, PictureAfterEachFrame) {
  std::vector<std::vector<std::uint8_t>> frames;
  int calls = 0;
  host.on_video_call = [&](pc::Machine& m) {
    if (++calls % 112 == 0 && frames.size() < 10) frames.push_back(ui_test::whole_screen(m));
  };
  ui::play_title(title, credit);

  ASSERT_EQ(frames.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)], screen_after_frame(k)) << "frame " << k;
  }
}

// Each text is centred on its own length; both frames fit the longer one.
TEST_F(ProgramFixture, TextsOfDifferentLengths) {
  ui::play_title("AB", "CDEFGHI");
  const Picture expected = {
      "  ╔═══════════╗  ", "  ║ ╔═══════╗ ║  ", "  ║ ║  AB   ║ ║  ",
      "  ║ ║       ║ ║  ", "  ║ ║  BY   ║ ║  ", "  ║ ║       ║ ║  ",
      "  ║ ║CDEFGHI║ ║  ", "  ║ ╚═══════╝ ║  ", "  ╚═══════════╝  ",
  };
  EXPECT_EQ(ui_test::char_picture(*machine, 8, 32, 9, 17), expected);
  EXPECT_EQ(test_support::screen_attr(*machine, 10, 39), 0x01);
  EXPECT_EQ(test_support::screen_attr(*machine, 14, 43), 0x04);
}

class TitleWithoutMemory : public ProgramFixture, public ::testing::WithParamInterface<int> {};

// The blank texts come from elsewhere when the heap has none: the animation
// is the same, and the reset gives back only what came from the heap.
TEST_P(TitleWithoutMemory, SamePicture) {
  const int failing = GetParam();
  console::fail_next_allocations(failing);
  ui::play_title(title, credit);

  expect_final_picture(*machine, final_attrs_in('1', '2', '4'));
  EXPECT_EQ(console::live_allocations(), 2 - failing);
  ui::reset_title();
  EXPECT_EQ(console::live_allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(FailingAllocations, TitleWithoutMemory, ::testing::Values(1, 2),
                         [](const auto& info) {
                           return info.param == 1 ? std::string("blank_title")
                                                  : std::string("both_blank_texts");
                         });

}  // namespace
