// The opening animation: the title slides down, the credit slides up and
// "B" and "Y" meet in the middle; then two frames and a beep. Everything goes
// through the BIOS, as fast as it can write.
#include "ui/title.h"

#include <algorithm>
#include <cstring>

#include "console/bios_text.h"
#include "console/keyboard.h"
#include "console/runtime.h"

namespace ui {

namespace {

constexpr int frames = 10;
constexpr int screen_center = 40;
constexpr int meeting_row = 12;  // where "B" and "Y" slide
constexpr int bottom_row = 24;
constexpr int step_columns = 4;  // "B" and "Y" move this far each frame

constexpr int mode_color_text = 3;
// In colour text each text gets its own colour; elsewhere all are plain.
constexpr int color_base_attribute = 0x00;
constexpr int plain_base_attribute = 0x07;
constexpr int title_color = 0x01;   // blue
constexpr int letter_color = 0x02;  // green
constexpr int credit_color = 0x04;  // red

// The blanks that wipe the title and the credit from their previous rows.
// Taken from the heap once and kept for the rest of the run.
char* blank_title = nullptr;
char* blank_credit = nullptr;

void release_text(char*& kept) {
  if (kept) console::heap_release(kept);
  kept = nullptr;
}

// Played once per run; a second play replaces the texts of the first.
void keep_blank_text(char*& kept, int length) {
  release_text(kept);
  kept = console::make_fill_string(' ', length);
}

int text_length(const char* text) {
  return static_cast<int>(std::strlen(text));
}

}  // namespace

void play_title(const char* title, const char* credit) {
  const int title_length = text_length(title);
  const int credit_length = text_length(credit);
  keep_blank_text(blank_title, title_length);
  keep_blank_text(blank_credit, credit_length);

  const int base =
      console::get_video_mode() == mode_color_text ? color_base_attribute : plain_base_attribute;
  const int title_attribute = base | title_color;
  const int letter_attribute = base | letter_color;
  const int credit_attribute = base | credit_color;

  const int longest = std::max(title_length, credit_length);
  const int title_col = screen_center - title_length / 2;
  const int credit_col = screen_center - credit_length / 2;

  console::reset_screen();

  // Each frame draws the texts in their new places and blanks the cells they
  // stood on in the frame before; on frame 1 those cells are blank already.
  for (int i = 1; i <= frames; ++i) {
    const int b_col = step_columns * i - 1;
    const int y_col = screen_center * 2 - step_columns * i;
    console::write_text_at(title, title_attribute, i, title_col);
    console::write_text_at(blank_title, title_attribute, i - 1, title_col);
    console::write_text_at("B", letter_attribute, meeting_row, b_col);
    if (i > 1) console::write_text_at(" ", letter_attribute, meeting_row, b_col - step_columns);
    console::write_text_at("Y", letter_attribute, meeting_row, y_col);
    if (i > 1) console::write_text_at(" ", letter_attribute, meeting_row, y_col + step_columns);
    console::write_text_at(credit, credit_attribute, bottom_row - i, credit_col);
    console::write_text_at(blank_credit, credit_attribute, bottom_row + 1 - i, credit_col);
  }

  // The inner frame hugs the longer text; the outer one keeps a blank column
  // from it on each side.
  console::draw_frame(9, 39 - longest / 2, 7, longest + 2);
  console::draw_frame(8, 37 - longest / 2, 9, longest + 6);
  console::beep();
}

void reset_title() {
  release_text(blank_title);
  release_text(blank_credit);
}

}  // namespace ui
