// Where a PC BIOS keeps its state, in segment 0040h, and the other fixed
// addresses and ports of the PC that calbrix's program relies on.
#pragma once

#include <cstdint>

namespace pc {

// Offsets inside segment 0040h.
namespace bda {
inline constexpr std::uint16_t segment = 0x0040;
inline constexpr std::uint16_t equipment = 0x10;   // word; bits 4-5 initial video mode
inline constexpr std::uint16_t kbd_head = 0x1A;    // word; offset of the oldest keystroke
inline constexpr std::uint16_t kbd_tail = 0x1C;    // word; offset of the next free slot
inline constexpr std::uint16_t kbd_buffer = 0x1E;  // 16 words
inline constexpr std::uint16_t kbd_buffer_end = 0x3E;
inline constexpr std::uint16_t video_mode = 0x49;     // byte
inline constexpr std::uint16_t video_columns = 0x4A;  // word
inline constexpr std::uint16_t page_size = 0x4C;      // word, bytes per page
inline constexpr std::uint16_t page_start = 0x4E;     // word, byte offset of the active page
inline constexpr std::uint16_t cursor_pos = 0x50;     // 8 words, column low byte, row high byte
inline constexpr std::uint16_t cursor_shape = 0x60;   // word, end line low byte, start high byte
inline constexpr std::uint16_t active_page = 0x62;    // byte
inline constexpr std::uint16_t crtc_port = 0x63;      // word, 3D4h colour, 3B4h monochrome
inline constexpr std::uint16_t timer_ticks = 0x6C;    // dword, ticks since midnight
inline constexpr std::uint16_t video_rows = 0x84;     // byte, rows minus one
}  // namespace bda

// Equipment word bits 4-5: the initial video mode.
namespace equipment {
inline constexpr std::uint16_t video_mask = 0x30;
inline constexpr std::uint16_t color_80x25 = 0x20;
inline constexpr std::uint16_t mono_80x25 = 0x30;
}  // namespace equipment

namespace port {
inline constexpr std::uint16_t timer_channel2 = 0x42;
inline constexpr std::uint16_t timer_command = 0x43;
inline constexpr std::uint16_t system_control_b = 0x61;  // bit 0 timer 2 gate, bit 1 speaker data
inline constexpr std::uint16_t crt_status = 0x3DA;       // bit 0 set during a retrace
}  // namespace port

namespace video {
inline constexpr std::uint16_t color_segment = 0xB800;
inline constexpr std::uint16_t mono_segment = 0xB000;
inline constexpr std::uint8_t mode_color_text = 3;
inline constexpr std::uint8_t mode_mono_text = 7;
inline constexpr int rows = 25;
inline constexpr int columns = 80;
inline constexpr std::uint16_t page_bytes = 0x1000;  // 4000 bytes used, 4096 per page
inline constexpr int pages_color = 4;                // 16 KiB of CGA memory
}  // namespace video

// The timer's input clock: 1,193,182 Hz; a tone's pitch is this over the divisor.
inline constexpr std::uint32_t pit_clock_hz = 1193182;

}  // namespace pc
