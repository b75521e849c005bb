// How an attribute byte of the PC's screen looks in a terminal: colours in
// the terminal's numbering and the video attributes.
#pragma once

#include <array>
#include <cstdint>

namespace host {

// What the terminal can show, best first.
enum class ColorDepth {
  xterm256,  // the CGA's own colours, nearest in the 256-colour cube
  ansi16,    // the terminal's 16 ANSI colours, in CGA order
  ansi8,     // 8 ANSI colours, bright foregrounds as bold
  none,      // video attributes only
};

// The CGA's 16 colours as RGB.
inline constexpr std::array<std::uint32_t, 16> cga_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The xterm-256 colour (16-255, the cube and the grey ramp, which no theme
// changes) nearest to an RGB colour.
int nearest_xterm256(std::uint32_t rgb);

// The terminal's colour number for CGA colour `cga` (0-15) at this depth;
// -1 with ColorDepth::none.
int terminal_color(int cga, ColorDepth depth);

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

// A colour adapter's attribute: bits 0-3 foreground, 4-6 background, 7 blink.
CellStyle color_cell_style(std::uint8_t attribute, ColorDepth depth);

// The monochrome adapter's rules: 00h, 08h, 80h and 88h invisible; a
// background of 7 over a foreground of 0 reverse video; a foreground of 1
// underlined; bit 3 bright; bit 7 blink.
CellStyle mono_cell_style(std::uint8_t attribute);

}  // namespace host
