// BIOS interrupt 1Ah: the time of day as the timer's ticks since midnight,
// kept at 0040:006C from the host's clock, with the flag at 0040:0070 that a
// PC/AT BIOS sets when the count passes midnight.
#include "pc/bios_services.h"
#include "pc/machine.h"

namespace pc {

namespace {
std::uint32_t read_dword(const Machine& m, std::uint16_t offset) {
  return m.read_word(bda::segment, offset) |
         std::uint32_t{m.read_word(bda::segment, static_cast<std::uint16_t>(offset + 2))} << 16;
}
void write_dword(Machine& m, std::uint16_t offset, std::uint32_t value) {
  m.write_word(bda::segment, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  m.write_word(bda::segment, static_cast<std::uint16_t>(offset + 2),
               static_cast<std::uint16_t>(value >> 16));
}
}  // namespace

// The count as the timer interrupt would have kept it up to now: the host's
// ticks, moved by what function 01h set. A count lower than the last one
// has passed midnight.
void Machine::refresh_ticks() {
  const std::uint32_t host_ticks = (host_ ? host_->clock_ticks() : 0) % ticks_per_day;
  const std::uint32_t ticks = (host_ticks + tick_offset_) % ticks_per_day;
  if (ticks < read_dword(*this, bda::timer_ticks)) write_byte(bda::segment, bda::midnight_flag, 1);
  write_dword(*this, bda::timer_ticks, ticks);
}

// Function 00h returns the count in CX:DX and the midnight flag in AL, and
// clears the flag; function 01h sets the count from CX:DX and clears it.
void Machine::int1a_time_of_day(RegisterBlock& regs) {
  switch (regs.ah()) {
    case bios::time_of_day::read_clock:
      refresh_ticks();
      regs.cx = read_word(bda::segment, bda::timer_ticks + 2);
      regs.dx = read_word(bda::segment, bda::timer_ticks);
      regs.set_al(read_byte(bda::segment, bda::midnight_flag));
      write_byte(bda::segment, bda::midnight_flag, 0);
      break;
    case bios::time_of_day::set_clock: {
      const std::uint32_t ticks = (std::uint32_t{regs.cx} << 16 | regs.dx) % ticks_per_day;
      const std::uint32_t host_ticks = (host_ ? host_->clock_ticks() : 0) % ticks_per_day;
      tick_offset_ = (ticks + ticks_per_day - host_ticks) % ticks_per_day;
      write_dword(*this, bda::timer_ticks, ticks);
      write_byte(bda::segment, bda::midnight_flag, 0);
      break;
    }
    default:
      break;  // not provided
  }
}

}  // namespace pc
