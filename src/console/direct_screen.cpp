#include "console/direct_screen.h"

#include <cstddef>
#include <cstring>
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

// The two waits on port 3DAh's bit 0, each a loop of reads until the bit
// shows what it waits for; the Machine answers such a loop at once.
void wait_while_retrace(pc::Machine& pc) {
  pc.poll_until(pc::port::crt_status, retrace_bit, 0);
}
void wait_for_retrace(pc::Machine& pc) {
  pc.poll_until(pc::port::crt_status, retrace_bit, retrace_bit);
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
    // Each cell's two waits; nothing runs between the reads and the moves,
    // so the row's waits are made first, every read counted.
    if (target.synchronised && width > 0) pc.poll_retrace_starts(static_cast<std::size_t>(width));
    std::uint16_t offset = row_start;
    for (int cell = 0; cell < width; ++cell) {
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

namespace {

constexpr auto intensity_flip = static_cast<ScreenCell>(intensity_bit << 8);

// Gives store(i, cell) the cell of each of the `length` characters of
// `text`, the attribute's intensity bit inverted after every `group` cells.
template <typename Store>
void make_cells(const unsigned char* text, int length, std::uint8_t attribute, int group,
                Store store) {
  auto high = static_cast<ScreenCell>(attribute << 8);
  if (length <= group) {
    // One attribute for the whole text, as for all but the binary ones.
    for (int i = 0; i < length; ++i) store(i, static_cast<ScreenCell>(high | text[i]));
    return;
  }
  int left = group;  // cells until the next inversion
  for (int i = 0; i < length; ++i) {
    store(i, static_cast<ScreenCell>(high | text[i]));
    if (--left == 0) {
      high ^= intensity_flip;
      left = group;
    }
  }
}

// Stores `length` cells of `text` from `offset` on, as make_cells makes
// them: into one stretch of video memory whose bounds are checked once, or,
// where the cells wrap or stand at an odd address, each as the machine
// takes it.
void store_cells(pc::Machine& pc, std::uint16_t segment, std::uint16_t offset,
                 const unsigned char* text, int length, std::uint8_t attribute, int group) {
  const bool stored =
      pc.store_word_run(segment, offset, static_cast<std::size_t>(length), [&](std::uint16_t* run) {
        make_cells(text, length, attribute, group,
                   [run](int i, ScreenCell cell) { run[i] = cell; });
      });
  if (stored) return;
  make_cells(text, length, attribute, group, [&](int i, ScreenCell cell) {
    pc.write_word(segment, static_cast<std::uint16_t>(offset + i * cell_bytes), cell);
  });
}

}  // namespace

// The cells of the text in groups of group_size, the attribute's intensity
// bit inverted from one group to the next. On the synchronised path each
// cell waits for the start of a retrace, with interrupts disabled from that
// wait until its store and enabled after it. Nothing runs between the reads
// of port 3DAh and the stores, so the waits of all the cells are made first
// (every read counted, the same values seen), then the cells are stored.
// The first group carries the attribute as given (the algorithm inverts bit
// 3 once before the first cell and again at the start of every group). A
// group_size below 1 (never set by the program) makes one endless group
// instead of dividing by zero.
void put_cells(const char* text, int length, int attribute) {
  pc::Machine& pc = machine();
  const bool synchronised = video_segment != pc::video::mono_segment;
  if (synchronised) {
    pc.poll_retrace_starts(static_cast<std::size_t>(length));
    pc.disable_interrupts();
  }
  store_cells(pc, video_segment, cell_offset(text_row + origin_row, text_col + origin_col),
              reinterpret_cast<const unsigned char*>(text), length,
              static_cast<std::uint8_t>(attribute),
              group_size >= 1 ? group_size : std::numeric_limits<int>::max());
  if (synchronised) pc.enable_interrupts();
  text_col = static_cast<std::int16_t>(text_col + length);
}

void put_text(const char* text, int attribute, int limit) {
  if (limit <= 0) return;
  const std::size_t length = std::strlen(text);
  const int cells = length < static_cast<std::size_t>(limit) ? static_cast<int>(length) : limit;
  if (cells > 0) put_cells(text, cells, attribute);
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
