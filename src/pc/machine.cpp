#include "pc/machine.h"

#include <utility>

#include "pc/bios_services.h"
#include "pc/rom_bios.h"

namespace pc {

Machine::Machine(Adapter adapter, Host* host) : Machine(adapter, host, ZeroedMemory(memory_size)) {}

Machine::Machine(Adapter adapter, Host* host, ZeroedMemory memory)
    : adapter_(adapter), host_(host), memory_(std::move(memory)) {
  reset_bios();
}

void Machine::reset(Adapter adapter) {
  memory_.clear();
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
    case bios::time_of_day_vector:
      int1a_time_of_day(regs);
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

// --- what the hosts show ---------------------------------------------------

std::uint16_t Machine::page_segment(std::uint8_t page) const {
  if (video_mode() == video::mode_mono_text) return video::mono_segment;
  return static_cast<std::uint16_t>(video::color_segment + (page % video::pages_color) * 0x100);
}

std::uint16_t Machine::displayed_segment() const {
  return page_segment(active_page());
}

std::span<const std::uint8_t> Machine::displayed_page() const {
  return {memory_.data() + linear(displayed_segment(), 0),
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
