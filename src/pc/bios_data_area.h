// Where a PC BIOS keeps its state, in segment 0040h, and the other fixed
// addresses and ports of the PC: the vector table, the ROM's entry points.
#pragma once

#include <cstdint>

namespace pc {

// Offsets inside segment 0040h.
namespace bda {
inline constexpr std::uint16_t segment = 0x0040;
inline constexpr std::uint16_t equipment = 0x10;   // word; bits 4-5 initial video mode
inline constexpr std::uint16_t memory_kb = 0x13;   // word; conventional memory in KiB
inline constexpr std::uint16_t kbd_flags = 0x17;   // byte; Shift, Ctrl, Alt, the locks
inline constexpr std::uint16_t kbd_flags2 = 0x18;  // byte; the keys held down
inline constexpr std::uint16_t kbd_head = 0x1A;    // word; offset of the oldest keystroke
inline constexpr std::uint16_t kbd_tail = 0x1C;    // word; offset of the next free slot
inline constexpr std::uint16_t kbd_buffer = 0x1E;  // 16 words
inline constexpr std::uint16_t kbd_buffer_end = 0x3E;
inline constexpr std::uint16_t video_mode = 0x49;        // byte
inline constexpr std::uint16_t video_columns = 0x4A;     // word
inline constexpr std::uint16_t page_size = 0x4C;         // word, bytes per page
inline constexpr std::uint16_t page_start = 0x4E;        // word, byte offset of the active page
inline constexpr std::uint16_t cursor_pos = 0x50;        // 8 words, column low byte, row high byte
inline constexpr std::uint16_t cursor_shape = 0x60;      // word, end line low byte, start high byte
inline constexpr std::uint16_t active_page = 0x62;       // byte
inline constexpr std::uint16_t crtc_port = 0x63;         // word, 3D4h colour, 3B4h monochrome
inline constexpr std::uint16_t crt_mode_control = 0x65;  // byte, last written to port 3D8h/3B8h
inline constexpr std::uint16_t crt_palette = 0x66;       // byte, last written to port 3D9h
inline constexpr std::uint16_t timer_ticks = 0x6C;       // dword, ticks since midnight
inline constexpr std::uint16_t midnight_flag = 0x70;     // byte; nonzero: midnight has passed
inline constexpr std::uint16_t kbd_buffer_start = 0x80;  // word; the AT BIOS's ring bounds
inline constexpr std::uint16_t kbd_buffer_limit = 0x82;  // word; offset just past the ring
inline constexpr std::uint16_t video_rows = 0x84;        // byte, rows minus one
inline constexpr std::uint16_t char_height = 0x85;       // word, scan lines per character
inline constexpr std::uint16_t video_control = 0x87;     // byte; bit 1 monochrome display
inline constexpr std::uint16_t video_flags = 0x89;       // byte; bit 0 VGA, bit 4 400 lines

// The cursor position word of a page (0-7; higher pages wrap as the BIOS's
// index does).
constexpr std::uint16_t cursor_pos_of(int page) {
  return static_cast<std::uint16_t>(cursor_pos + 2 * (page & 7));
}
inline constexpr int cursor_pages = 8;
}  // namespace bda

// The memory that the power-on self test finds.
inline constexpr std::uint16_t conventional_memory_kb = 640;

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
inline constexpr std::uint8_t speaker_bits = 0x03;       // port B: both set, the speaker sounds
inline constexpr std::uint16_t crt_status = 0x3DA;       // bit 0 set during a retrace
// The CRT controller's index register; the data register follows it.
inline constexpr std::uint16_t crtc_color = 0x3D4;
inline constexpr std::uint16_t crtc_mono = 0x3B4;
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
// A blank in light grey on black: what a mode set fills the pages with.
inline constexpr std::uint16_t blank_cell = 0x0720;
// What a VGA BIOS's mode set keeps in the data area for the text modes.
inline constexpr std::uint8_t crt_mode_control_text = 0x29;  // 80 columns, video on, blink
inline constexpr std::uint8_t crt_palette_text = 0x30;
inline constexpr std::uint16_t char_height_color = 16;     // 9 x 16 cells on 400 lines
inline constexpr std::uint16_t char_height_mono = 14;      // 9 x 14 cells on 350 lines
inline constexpr std::uint8_t video_control_color = 0x60;  // 256 KiB of video memory
inline constexpr std::uint8_t video_control_mono = 0x62;   // the same, a monochrome display
inline constexpr std::uint8_t video_flags_color = 0x11;    // VGA active, 400 lines
inline constexpr std::uint8_t video_flags_mono = 0x01;     // VGA active, 350 lines
}  // namespace video

// Segment 0000h: the interrupt vector table, 256 far pointers (offset, then
// segment) from address 0.
namespace ivt {
inline constexpr std::uint16_t segment = 0x0000;
inline constexpr int vectors = 256;
inline constexpr std::uint16_t entry_bytes = 4;
}  // namespace ivt

// The ROM BIOS in segment F000h. The entry points are those that PC/AT
// compatible BIOSes keep at fixed offsets, so that software which jumps to
// them directly still finds them; the last 16 bytes hold the reset jump,
// the release date and the model byte, where every PC keeps them.
namespace rom {
inline constexpr std::uint16_t segment = 0xF000;
inline constexpr std::uint16_t identification = 0xE000;  // our copyright text
inline constexpr std::uint16_t reset_entry = 0xE05B;     // the power-on self test
inline constexpr std::uint16_t int16_keyboard = 0xE82E;
inline constexpr std::uint16_t int09_keyboard = 0xE987;
inline constexpr std::uint16_t int13_disk = 0xEC59;
inline constexpr std::uint16_t int10_video = 0xF065;
inline constexpr std::uint16_t int12_memory_size = 0xF841;
inline constexpr std::uint16_t int11_equipment = 0xF84D;
inline constexpr std::uint16_t int1a_time_of_day = 0xFE6E;
inline constexpr std::uint16_t int08_timer = 0xFEA5;
inline constexpr std::uint16_t dummy_iret = 0xFF53;    // every vector the BIOS leaves unused
inline constexpr std::uint16_t reset_vector = 0xFFF0;  // where the processor starts
inline constexpr std::uint16_t date = 0xFFF5;          // 8 characters, MM/DD/YY
inline constexpr std::uint16_t model = 0xFFFE;
inline constexpr std::uint16_t checksum = 0xFFFF;  // makes the segment's bytes sum to 0
inline constexpr char date_text[] = "12/22/26";
inline constexpr std::uint8_t model_at = 0xFC;  // the PC/AT class
inline constexpr char identification_text[] =
    "calbrix PC BIOS, a PC/AT of its own in software, for calbrix only";
}  // namespace rom

// The timer's input clock: 1,193,182 Hz; a tone's pitch is this over the divisor.
inline constexpr std::uint32_t pit_clock_hz = 1193182;
// The BIOS's clock tick (0040:006C): timer channel 0 counts the full 65,536
// steps, so the tick comes about 18.2 times a second.
inline constexpr std::uint32_t pit_steps_per_tick = 65536;
// Ticks in a day (1800B0h), after which the count starts again at 0.
inline constexpr std::uint32_t ticks_per_day = 0x1800B0;

}  // namespace pc
