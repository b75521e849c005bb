#include "console/direct_screen.h"

#include <cstddef>
#include <limits>

#include "console/bios_video_call.h"
#include "console/platform.h"
#include "pc/bios_data_area.h"

namespace console {

std::uint16_t video_segment = 0;
std::int16_t origin_row = 0;
std::int16_t origin_col = 0;
std::int16_t text_row = 0;
std::int16_t text_col = 0;
std::int16_t group_size = 0;

namespace {

constexpr int row_bytes = pc::video::columns * 2;
constexpr int cell_bytes = 2;
// A colour page of 4096 bytes is 100h paragraphs of segment.
constexpr std::uint16_t page_paragraphs = pc::video::page_bytes / 16;
constexpr std::uint8_t retrace_bit = 0x01;  // of port 3DAh
constexpr std::uint8_t intensity_bit = 0x08;

std::uint16_t cell_offset(int row, int col) {
  return static_cast<std::uint16_t>(row * row_bytes + col * cell_bytes);
}

bool in_retrace(pc::Machine& pc) {
  return (pc.in_byte(pc::port::crt_status) & retrace_bit) != 0;
}
void wait_while_retrace(pc::Machine& pc) {
  while (in_retrace(pc)) {
  }
}
void wait_for_retrace(pc::Machine& pc) {
  while (!in_retrace(pc)) {
  }
}

// Where the rectangle routines work: chosen from the equipment word on every
// call, so always page 0, whatever page the BIOS has active.
struct RectTarget {
  std::uint16_t segment;
  bool synchronised;
};

RectTarget rect_target(pc::Machine& pc) {
  const auto initial_mode =
      pc.read_byte(pc::bda::segment, pc::bda::equipment) & pc::equipment::video_mask;
  if (initial_mode == pc::equipment::mono_80x25) return {pc::video::mono_segment, false};
  return {pc::video::color_segment, true};
}

// Walks the rectangle row by row, top to bottom, and each row left to right,
// calling move_cell(machine, segment, offset, index) with index counting the
// cells moved so far (the position in a rectangle buffer). Interrupts stay
// disabled for a whole row. On a colour adapter each cell waits for the start
// of a retrace, so that the store does not show as snow.
template <typename MoveCell>
void transfer_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                   MoveCell move_cell) {
  pc::Machine& pc = machine();
  const RectTarget target = rect_target(pc);
  std::uint16_t row_start = cell_offset(row, col);
  std::size_t index = 0;
  for (int rows_left = height; rows_left > 0; --rows_left) {
    pc.disable_interrupts();
    std::uint16_t offset = row_start;
    for (int cell = 0; cell < width; ++cell) {
      if (target.synchronised) {
        wait_while_retrace(pc);
        wait_for_retrace(pc);
      }
      move_cell(pc, target.segment, offset, index);
      offset = static_cast<std::uint16_t>(offset + cell_bytes);
      ++index;
    }
    pc.enable_interrupts();
    row_start = static_cast<std::uint16_t>(row_start + row_bytes);
  }
}

void store_synced(pc::Machine& pc, std::uint16_t segment, std::uint16_t offset, ScreenCell cell) {
  // A running retrace may be about to end; wait for the next one from its
  // start, and keep interrupts away from the store only for that moment.
  wait_while_retrace(pc);
  pc.disable_interrupts();
  wait_for_retrace(pc);
  pc.write_word(segment, offset, cell);
  pc.enable_interrupts();
}

}  // namespace

std::uint16_t get_video_segment() {
  const pc::RegisterBlock regs = bios_video::call(bios_video::get_video_mode);
  if (regs.al() == pc::video::mode_mono_text) return pc::video::mono_segment;
  return static_cast<std::uint16_t>(pc::video::color_segment + regs.bh() * page_paragraphs);
}

// Buffer cells hold the character in the low byte, so on the little-endian
// hosts we run on their bytes lie in the order of video memory.
void save_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
               ScreenCell* buffer) {
  if (!buffer) return;
  transfer_rect(row, col, height, width,
                [buffer](pc::Machine& pc, std::uint16_t segment, std::uint16_t offset,
                         std::size_t index) { buffer[index] = pc.read_word(segment, offset); });
}

void restore_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                  const ScreenCell* buffer) {
  if (!buffer) return;
  transfer_rect(row, col, height, width,
                [buffer](pc::Machine& pc, std::uint16_t segment, std::uint16_t offset,
                         std::size_t index) { pc.write_word(segment, offset, buffer[index]); });
}

void clear_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width) {
  transfer_rect(row, col, height, width,
                [](pc::Machine& pc, std::uint16_t segment, std::uint16_t offset, std::size_t) {
                  pc.write_word(segment, offset, blank_cell);
                });
}

void put_cell_synced(std::uint16_t segment, std::uint16_t offset, ScreenCell cell) {
  store_synced(machine(), segment, offset, cell);
}

// A limit below 0 writes nothing, like 0. A group_size below 1 (never set by
// the program) makes one endless group instead of dividing by zero.
void put_text(const char* text, int attribute, int limit) {
  pc::Machine& pc = machine();
  const bool direct = video_segment == pc::video::mono_segment;
  std::uint16_t offset = cell_offset(text_row + origin_row, text_col + origin_col);
  // Inverted once here and again before the first cell, so the first group
  // carries the attribute as given.
  std::uint8_t current = static_cast<std::uint8_t>(attribute ^ intensity_bit);
  const int group = group_size >= 1 ? group_size : std::numeric_limits<int>::max();
  int group_left = 0;
  for (; *text != '\0' && limit > 0; ++text, --limit) {
    if (group_left == 0) {
      current ^= intensity_bit;
      group_left = group;
    }
    --group_left;
    const auto cell = static_cast<ScreenCell>(static_cast<unsigned char>(*text) | current << 8);
    if (direct) {
      pc.write_word(video_segment, offset, cell);
    } else {
      store_synced(pc, video_segment, offset, cell);
    }
    offset = static_cast<std::uint16_t>(offset + cell_bytes);
    text_col = static_cast<std::int16_t>(text_col + 1);
  }
}

void reset_direct_screen() {
  video_segment = 0;
  origin_row = 0;
  origin_col = 0;
  text_row = 0;
  text_col = 0;
  group_size = 0;
}

}  // namespace console
