// What an attribute byte of the PC's screen shows, shared by every picture
// of it: the colour adapter's 16 colours and the monochrome adapter's rules.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::uint8_t attr_blink = 0x80;
inline constexpr std::uint8_t attr_bright = 0x08;

// The CGA's (and VGA text mode's) 16 colours as RGB, brown as AA5500h.
inline constexpr std::array<std::uint32_t, 16> cga_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct CellStyle {
  // CGA colour numbers as the depth can show them (foreground 0-15, or 0-7
  // with ansi8; background 0-7); -1 for the terminal's own colours.
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // shows as a blank whatever the character
  bool operator==(const CellStyle&) const = default;
};

// The colour adapter's rule: bits 0-3 the foreground (0-15), bits 4-6 the
// background (0-7), bit 7 blink (the BIOS leaves blinking on, so bit 7 is no
// bright background).
CellStyle color_cell_style(std::uint8_t attribute);

// The monochrome adapter's rules: 00h, 08h, 80h and 88h invisible; a
// background of 7 over a foreground of 0 reverse video; a foreground of 1
// underlined; bit 3 bright; bit 7 blink. Colours stay the display's own.
CellStyle mono_cell_style(std::uint8_t attribute);

}  // namespace pc
