#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/bios_services.h"
#include "pc/rom_bios.h"

namespace pc {

Machine::Machine(Adapter adapter, Host* host)
    : Machine(adapter, host, std::make_unique<std::uint8_t[]>(memory_size)) {}

Machine::Machine(Adapter adapter, Host* host, std::unique_ptr<std::uint8_t[]> memory)
    : adapter_(adapter), host_(host), memory_(std::move(memory)) {
  reset_bios();
}

void Machine::reset(Adapter adapter) {
  std::fill_n(memory_.get(), memory_size, std::uint8_t{0});
  *this = Machine(adapter, host_, std::move(memory_));
}

Machine::~Machine() = default;

// What the BIOS's power-on self test leaves: the ROM and the vectors into
// it; in its data area the equipment word naming the adapter (no drives, no
// ports, no coprocessor), 640 KiB of memory, no shift key held, an empty
// keyboard buffer; and the adapter's text mode set.
void Machine::reset_bios() {
  load_rom_bios(*this);
  write_word(bda::segment, bda::equipment,
             adapter_ == Adapter::mono ? equipment::mono_80x25 : equipment::color_80x25);
  write_word(bda::segment, bda::memory_kb, conventional_memory_kb);
  write_byte(bda::segment, bda::kbd_flags, 0);
  write_byte(bda::segment, bda::kbd_flags2, 0);
  write_word(bda::segment, bda::kbd_buffer_start, bda::kbd_buffer);
  write_word(bda::segment, bda::kbd_buffer_limit, bda::kbd_buffer_end);
  write_word(bda::segment, bda::kbd_head, bda::kbd_buffer);
  write_word(bda::segment, bda::kbd_tail, bda::kbd_buffer);
  set_mode(adapter_ == Adapter::mono ? video::mode_mono_text : video::mode_color_text);
  refresh_ticks();
}

void Machine::software_interrupt(std::uint8_t vector, RegisterBlock& regs) {
  switch (vector) {
    case bios::video_vector:
      int10_video(regs);
      break;
    case bios::keyboard_vector:
      int16_keyboard(regs);
      break;
    default:
      break;  // no other service is installed
  }
}

// --- ports ---------------------------------------------------------------

std::uint8_t Machine::in_other_port(std::uint16_t port) {
  switch (port) {
    case port::system_control_b:
      return speaker_timer_.port_b();
    default:
      return 0xFF;  // nothing answers on an unused port
  }
}

void Machine::out_byte(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case port::timer_command:
      speaker_timer_.write_command(value);
      break;
    case port::timer_channel2:
      speaker_timer_.write_channel2(value);
      break;
    case port::system_control_b:
      if (speaker_timer_.write_port_b(value)) {
        ++beep_count_;
        if (host_) host_->speaker_started(*this, speaker_timer_.frequency_hz());
      }
      break;
    default:
      break;
  }
}

// --- heap ------------------------------------------------------------------

void* Machine::allocate_zeroed(std::size_t bytes) {
  if (failing_allocations_ > 0) {
    --failing_allocations_;
    return nullptr;
  }
  void* block = std::calloc(std::max<std::size_t>(bytes, 1), 1);
  if (block) ++live_allocations_;
  return block;
}

void Machine::release(void* block) {
  if (!block) return;
  std::free(block);
  --live_allocations_;
}

// --- text window -----------------------------------------------------------

void Machine::set_text_window(int first_row, int first_col, int last_row, int last_col) {
  first_row = std::clamp(first_row, 1, video::rows);
  last_row = std::clamp(last_row, first_row, video::rows);
  first_col = std::clamp(first_col, 1, video::columns);
  last_col = std::clamp(last_col, first_col, video::columns);
  text_window_ = {first_row, first_col, last_row, last_col};
  set_text_position(1, 1);
}

void Machine::set_text_position(int row, int col) {
  const TextWindow& w = text_window_;
  row = std::clamp(row, 1, w.last_row - w.first_row + 1);
  col = std::clamp(col, 1, w.last_col - w.first_col + 1);
  set_cursor_position(active_page(), static_cast<std::uint8_t>(w.first_row - 1 + row - 1),
                      static_cast<std::uint8_t>(w.first_col - 1 + col - 1));
}

// --- program start and exit ------------------------------------------------

int Machine::run_program(const std::function<int()>& program_main) {
  exited_ = false;
  int status = 0;
  try {
    status = program_main();
  } catch (const InputEnded&) {
    // A program that does not shut down on end of input still ends here.
    status = 0;
  }
  exited_ = true;
  if (host_) host_->program_exited(*this, status);
  return status;
}

void Machine::refresh_ticks() {
  const std::uint32_t ticks = host_ ? host_->clock_ticks() : 0;
  write_word(bda::segment, bda::timer_ticks, static_cast<std::uint16_t>(ticks & 0xFFFF));
  write_word(bda::segment, bda::timer_ticks + 2, static_cast<std::uint16_t>(ticks >> 16));
}

// --- what the hosts show ---------------------------------------------------

std::uint16_t Machine::page_segment(std::uint8_t page) const {
  if (video_mode() == video::mode_mono_text) return video::mono_segment;
  return static_cast<std::uint16_t>(video::color_segment + (page % video::pages_color) * 0x100);
}

std::uint16_t Machine::displayed_segment() const {
  return page_segment(active_page());
}

std::span<const std::uint8_t> Machine::displayed_page() const {
  return {memory_.get() + linear(displayed_segment(), 0),
          static_cast<std::size_t>(video::rows * video::columns * 2)};
}

Machine::Cursor Machine::cursor() const {
  const std::uint8_t page = video_mode() == video::mode_mono_text ? 0 : active_page();
  const std::uint16_t pos = read_word(bda::segment, bda::cursor_pos_of(page));
  const std::uint16_t shape = read_word(bda::segment, bda::cursor_shape);
  const int start = shape >> 8;
  return {pos >> 8, pos & 0xFF, start, shape & 0xFF, (start & 0x20) == 0};
}

void Machine::select_mode(std::uint8_t mode) {
  set_mode(mode);
}

void Machine::select_active_page(std::uint8_t page) {
  page %= video::pages_color;
  write_byte(bda::segment, bda::active_page, page);
  write_word(bda::segment, bda::page_start, static_cast<std::uint16_t>(page * video::page_bytes));
}

}  // namespace pc
