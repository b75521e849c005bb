// BIOS interrupt 10h: the video services that the program uses.
#include <algorithm>
#include <cstddef>

#include "pc/bios_services.h"
#include "pc/machine.h"

namespace pc {

namespace {
// How long one BIOS video call took on a period PC. Front ends that show the
// program live pace long runs of calls (the title animation) with it.
constexpr std::uint64_t video_call_us = 300;
constexpr std::uint16_t shape_color_default = 0x0607;
constexpr std::uint16_t shape_mono_default = 0x0B0C;
}  // namespace

void Machine::int10_video(RegisterBlock& regs) {
  switch (regs.ah()) {
    case bios::video::set_mode:
      set_mode(regs.al());
      break;
    case bios::video::set_cursor_type:
      write_word(bda::segment, bda::cursor_shape,
                 static_cast<std::uint16_t>((regs.ch() << 8) | regs.cl()));
      break;
    case bios::video::set_cursor_position:
      set_cursor_position(regs.bh(), regs.dh(), regs.dl());
      break;
    case bios::video::read_cursor_position: {
      const std::uint16_t pos = read_word(bda::segment, bda::cursor_pos_of(regs.bh()));
      regs.dx = pos;
      regs.cx = read_word(bda::segment, bda::cursor_shape);
      break;
    }
    case bios::video::write_char_attr:
      write_char_attr(regs.bh(), regs.al(), regs.bl(), regs.cx);
      break;
    case bios::video::get_video_mode:
      regs.set_al(video_mode());
      regs.set_ah(static_cast<std::uint8_t>(read_word(bda::segment, bda::video_columns)));
      regs.set_bh(active_page());
      break;
    default:
      break;  // not provided
  }
  emulated_us_ += video_call_us;
  if (host_) host_->time_passed(*this, emulated_us_);
}

// Setting a mode blanks video memory, homes every page's cursor, shows page 0
// and gives the mode's cursor shape; the data area describes the mode as a
// VGA BIOS leaves it.
void Machine::set_mode(std::uint8_t mode) {
  const bool mono = mode == video::mode_mono_text;
  write_byte(bda::segment, bda::video_mode, mode);
  write_word(bda::segment, bda::video_columns, video::columns);
  write_word(bda::segment, bda::page_size, video::page_bytes);
  write_word(bda::segment, bda::page_start, 0);
  write_byte(bda::segment, bda::active_page, 0);
  for (int page = 0; page < bda::cursor_pages; ++page) {
    write_word(bda::segment, bda::cursor_pos_of(page), 0);
  }
  write_word(bda::segment, bda::cursor_shape, mono ? shape_mono_default : shape_color_default);
  write_word(bda::segment, bda::crtc_port, mono ? port::crtc_mono : port::crtc_color);
  write_byte(bda::segment, bda::crt_mode_control, video::crt_mode_control_text);
  write_byte(bda::segment, bda::crt_palette, video::crt_palette_text);
  write_byte(bda::segment, bda::video_rows, video::rows - 1);
  write_word(bda::segment, bda::char_height,
             mono ? video::char_height_mono : video::char_height_color);
  write_byte(bda::segment, bda::video_control,
             mono ? video::video_control_mono : video::video_control_color);
  write_byte(bda::segment, bda::video_flags,
             mono ? video::video_flags_mono : video::video_flags_color);

  const std::uint16_t segment = mono ? video::mono_segment : video::color_segment;
  const int bytes = mono ? video::page_bytes : video::page_bytes * video::pages_color;
  const auto words = static_cast<std::size_t>(bytes / 2);
  const bool blanked = store_word_run(segment, 0, words, [&](std::uint16_t* cells) {
    std::fill_n(cells, words, video::blank_cell);
  });
  for (int offset = 0; !blanked && offset < bytes; offset += 2) {
    write_word(segment, static_cast<std::uint16_t>(offset), video::blank_cell);
  }
}

void Machine::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t col) {
  write_word(bda::segment, bda::cursor_pos_of(page), static_cast<std::uint16_t>((row << 8) | col));
}

// Writes count copies from the cursor on, without moving it; the copies stop
// at the end of the page rather than run into the next one.
void Machine::write_char_attr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr,
                              std::uint16_t count) {
  const std::uint16_t pos = read_word(bda::segment, bda::cursor_pos_of(page));
  const int row = pos >> 8, col = pos & 0xFF;
  const std::uint16_t segment = page_segment(page);
  const int page_end = video::rows * video::columns * 2;
  int offset = row * video::columns * 2 + col * 2;
  for (int i = 0; i < count && offset + 1 < page_end; ++i, offset += 2) {
    write_byte(segment, static_cast<std::uint16_t>(offset), ch);
    write_byte(segment, static_cast<std::uint16_t>(offset + 1), attr);
  }
}

}  // namespace pc
