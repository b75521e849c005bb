#include "console/bios_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "console/bios_video_call.h"
#include "console/direct_screen.h"
#include "console/runtime.h"
#include "pc/bios_data_area.h"

namespace console {

namespace {

constexpr std::uint8_t display_page = 0;  // every call names page 0

// Adapter default cursor shapes (start and end scan lines).
constexpr int mono_cursor_start = 12, mono_cursor_end = 13;
constexpr int color_cursor_start = 6, color_cursor_end = 7;

constexpr int frame_attribute = 0x0A;
constexpr int frame_top_left = 0xC9;
constexpr int frame_horizontal = 0xCD;
constexpr int frame_top_right = 0xBB;
constexpr int frame_vertical = 0xBA;
constexpr int frame_bottom_left = 0xC8;
constexpr int frame_bottom_right = 0xBC;

std::uint8_t low_byte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

void put_char_at(int row, int col, int ch, int attribute, int count) {
  set_cursor_pos(row, col);
  write_char_attr(ch, attribute, count);
}

// One frame row: a corner, the edge between, the other corner. A width below
// 2 gives an empty edge rather than a run across the screen.
void frame_row(int row, int col, int width, int left_corner, int right_corner) {
  put_char_at(row, col, left_corner, frame_attribute, 1);
  put_char_at(row, col + 1, frame_horizontal, frame_attribute, std::max(width - 2, 0));
  put_char_at(row, col + width - 1, right_corner, frame_attribute, 1);
}

// When the heap fails, make_fill_string returns one of these instead: the
// title animation needs its texts to exist and keeps them for the whole run.
// Each holds up to a screen row of characters (longer counts are cut to 80,
// more than any text on one row needs); several slots, so that texts made one
// after another keep their own lengths. heap_release ignores them.
constexpr int fallback_slots = 4;
constexpr int fallback_length = pc::video::columns;
std::array<std::array<char, fallback_length + 1>, fallback_slots> fallback_texts{};
int next_fallback = 0;

char* fallback_fill_text(int ch, int count) {
  char* text = fallback_texts[static_cast<std::size_t>(next_fallback)].data();
  next_fallback = (next_fallback + 1) % fallback_slots;
  const int length = std::min(count, fallback_length);
  std::fill_n(text, length, static_cast<char>(ch));
  text[length] = '\0';
  return text;
}

}  // namespace

bool is_fallback_fill_text(const void* block) {
  return std::any_of(fallback_texts.begin(), fallback_texts.end(),
                     [block](const auto& text) { return block == text.data(); });
}

int get_video_mode() {
  return bios_video::call(bios_video::get_video_mode).al();
}

void set_cursor_shape(int start, int end) {
  if (start + end == 0) {
    const bool mono = get_video_segment() == pc::video::mono_segment;
    start = mono ? mono_cursor_start : color_cursor_start;
    end = mono ? mono_cursor_end : color_cursor_end;
  }
  pc::RegisterBlock regs;
  regs.set_ch(low_byte(start));
  regs.set_cl(low_byte(end));
  bios_video::call(bios_video::set_cursor_type, regs);
}

void get_cursor_pos(std::int16_t& row, std::int16_t& col) {
  pc::RegisterBlock regs;
  regs.set_bh(display_page);
  regs = bios_video::call(bios_video::read_cursor_position, regs);
  row = regs.dh();
  col = regs.dl();
}

void set_cursor_pos(int row, int col) {
  pc::RegisterBlock regs;
  regs.set_bh(display_page);
  regs.set_dh(low_byte(row));
  regs.set_dl(low_byte(col));
  bios_video::call(bios_video::set_cursor_position, regs);
}

void write_char_attr(int ch, int attribute, int count) {
  pc::RegisterBlock regs;
  regs.set_al(low_byte(ch));
  regs.set_bl(low_byte(attribute));
  regs.set_bh(display_page);
  regs.cx = static_cast<std::uint16_t>(count);
  bios_video::call(bios_video::write_char_attr, regs);
}

void reset_screen() {
  pc::RegisterBlock regs;
  regs.set_al(static_cast<std::uint8_t>(get_video_mode()));
  bios_video::call(bios_video::set_mode, regs);
  set_cursor_pos(0, 0);
}

void write_text_at(const char* text, int attribute, int row, int col) {
  for (int i = 0; text[i] != '\0'; ++i) {
    put_char_at(row, col + i, static_cast<unsigned char>(text[i]), attribute, 1);
  }
}

void draw_frame(int row, int col, int height, int width) {
  const int right = col + width - 1;
  frame_row(row, col, width, frame_top_left, frame_top_right);
  for (int r = row + 1; r <= row + height - 2; ++r) {
    put_char_at(r, col, frame_vertical, frame_attribute, 1);
    put_char_at(r, right, frame_vertical, frame_attribute, 1);
  }
  frame_row(row + height - 1, col, width, frame_bottom_left, frame_bottom_right);
  set_cursor_pos(row + 1, col + 1);
}

char* make_fill_string(int ch, int count) {
  const int length = std::max(count, 0);
  auto* text = static_cast<char*>(heap_alloc_zeroed(static_cast<std::size_t>(length) + 1));
  if (!text) return fallback_fill_text(ch, length);
  std::fill_n(text, length, static_cast<char>(ch));
  text[length] = '\0';
  return text;
}

}  // namespace console
