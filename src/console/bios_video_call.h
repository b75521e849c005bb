// BIOS interrupt 10h as the console calls it: one call that puts the
// function into AH.
#pragma once

#include <cstdint>

#include "console/platform.h"
#include "pc/bios_services.h"

namespace console::bios_video {

using pc::bios::video::get_video_mode;
using pc::bios::video::read_cursor_position;
using pc::bios::video::set_cursor_position;
using pc::bios::video::set_cursor_type;
using pc::bios::video::set_mode;
using pc::bios::video::write_char_attr;

// Raises interrupt 10h with AH = function and the other registers of `regs`;
// returns the registers as the BIOS left them.
inline pc::RegisterBlock call(std::uint8_t function, pc::RegisterBlock regs = {}) {
  regs.set_ah(function);
  machine().software_interrupt(pc::bios::video_vector, regs);
  return regs;
}

}  // namespace console::bios_video
