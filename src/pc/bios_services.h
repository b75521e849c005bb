// The BIOS services by their interrupt vectors and the function numbers (in
// AH) of those that the Machine answers.
#pragma once

#include <cstdint>

namespace pc::bios {

inline constexpr std::uint8_t timer_tick_vector = 0x08;
inline constexpr std::uint8_t keyboard_irq_vector = 0x09;
inline constexpr std::uint8_t video_vector = 0x10;
inline constexpr std::uint8_t equipment_vector = 0x11;
inline constexpr std::uint8_t memory_size_vector = 0x12;
inline constexpr std::uint8_t disk_vector = 0x13;
inline constexpr std::uint8_t keyboard_vector = 0x16;
inline constexpr std::uint8_t time_of_day_vector = 0x1A;

// Interrupt 10h.
namespace video {
inline constexpr std::uint8_t set_mode = 0x00;
inline constexpr std::uint8_t set_cursor_type = 0x01;
inline constexpr std::uint8_t set_cursor_position = 0x02;
inline constexpr std::uint8_t read_cursor_position = 0x03;
inline constexpr std::uint8_t write_char_attr = 0x09;
inline constexpr std::uint8_t get_video_mode = 0x0F;
}  // namespace video

// Interrupt 16h.
namespace keyboard {
inline constexpr std::uint8_t read_key = 0x00;    // waits, removes, returns the key in AX
inline constexpr std::uint8_t key_status = 0x01;  // zero flag set: none pending
}  // namespace keyboard

// Interrupt 1Ah.
namespace time_of_day {
inline constexpr std::uint8_t read_clock = 0x00;  // CX:DX the ticks, AL the midnight flag
inline constexpr std::uint8_t set_clock = 0x01;   // the ticks from CX:DX
}  // namespace time_of_day

}  // namespace pc::bios
