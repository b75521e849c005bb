// F1: the credit page, then the key chart, each shown until a fresh key is
// pressed. The key that closes the chart stays pending for the key loop,
// which discards it.
#include "ui/help_page.h"

#include <cstdint>

#include "console/direct_screen.h"
#include "console/keyboard.h"
#include "ui/panel_layout.h"
#include "ui/program_activity.h"
#include "ui/window.h"

namespace ui {

namespace {

using namespace layout;

constexpr int chart_attribute = 0x0E;  // yellow, brown in the dim groups

struct PlacedText {
  std::int16_t row, col;
  const char* text;
  int attribute;
};

// Centred on the middle of the window's interior.
constexpr PlacedText credit_page[] = {
    {4, 11, "     C A L B R I X", 0x0C},       // light red
    {6, 11, "          b y", 0x0E},            // yellow
    {8, 11, "O D A N   M E R T V A L", 0x09},  // light blue
};

constexpr std::int16_t chart_col = 2;
constexpr std::int16_t chart_header_row = 1;
constexpr std::int16_t chart_first_row = 2;
constexpr char chart_header[] = "            +SFT    +ALT    +CTR";
// Key names start every eight columns, so with groups of four they are
// bright and the operation names between them dim.
constexpr const char* chart_lines[] = {
    "F1  Help    Quit    Mod     SCod",
    "F2  Base    Seg     RolB    Peek",
    "F3  Add     Sub     RolW",
    "F4  Neg     Not     RolL",
    "F5  Inc     Dec     RorB         <%> Bin",
    "F6  Shr     Shl     RorW         Ret Wrd",
    "F7  Or      Xor     RorL         <-> +/-",
    "F8  And     1-2     SexB",
    "F9  Mul     Div     SexW",
    "F0  1-3     2-3     Sum ",
};
constexpr char hit_key[] = "        [Hit key]";

void write_at(std::int16_t row, std::int16_t col, const char* text, int attribute) {
  console::text_row = row;
  console::text_col = col;
  console::put_text(text, attribute, text_limit);
}

// Only a key typed after the page is up closes it: F1 itself and any
// type-ahead are discarded first. The key is looked at, not taken.
void wait_for_fresh_key() {
  console::flush_keys();
  while (!console::key_ready()) {
  }
}

}  // namespace

void show_help() {
  clear_interior();
  for (const PlacedText& t : credit_page) write_at(t.row, t.col, t.text, t.attribute);
  activity.doing = Doing::helping;
  activity.help_page = 1;
  wait_for_fresh_key();

  clear_interior();
  write_at(chart_header_row, chart_col, chart_header, chart_attribute);
  console::group_size = digit_group;
  std::int16_t row = chart_first_row;
  for (const char* line : chart_lines) write_at(row++, chart_col, line, chart_attribute);
  // Right behind the F0 line, where put_text left text_col.
  console::group_size = no_groups;
  console::put_text(hit_key, chart_attribute, text_limit);
  console::group_size = digit_group;
  activity.help_page = 2;
  wait_for_fresh_key();

  clear_interior();
  activity.doing = Doing::calculating;
}

}  // namespace ui
