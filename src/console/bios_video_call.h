// BIOS interrupt 10h as the console calls it: the function numbers it uses
// and one call that puts the function into AH.
#pragma once

#include <cstdint>

#include "console/platform.h"

namespace console::bios_video {

inline constexpr std::uint8_t vector = 0x10;

inline constexpr std::uint8_t set_mode = 0x00;
inline constexpr std::uint8_t set_cursor_type = 0x01;
inline constexpr std::uint8_t set_cursor_position = 0x02;
inline constexpr std::uint8_t read_cursor_position = 0x03;
inline constexpr std::uint8_t write_char_attr = 0x09;
inline constexpr std::uint8_t get_video_mode = 0x0F;

// Raises interrupt 10h with AH = function and the other registers of `regs`;
// returns the registers as the BIOS left them.
inline pc::RegisterBlock call(std::uint8_t function, pc::RegisterBlock regs = {}) {
  regs.set_ah(function);
  machine().software_interrupt(vector, regs);
  return regs;
}

}  // namespace console::bios_video
