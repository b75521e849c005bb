/*
 * Splits a screen attribute byte into a CellStyle by masking its bit fields, one function per
 * adapter.
 */
#include "pc/text_attribute.h"

namespace pc {

CellStyle color_cell_style(std::uint8_t attribute) {
  CellStyle style;
  style.fg = attribute & 0x0F;
  style.bg = (attribute >> 4) & 7;
  style.blink = attribute & attr_blink;
  return style;
}

CellStyle mono_cell_style(std::uint8_t attribute) {
  const int fg = attribute & 7;
  const int bg = (attribute >> 4) & 7;
  CellStyle style;
  if (fg == 0 && bg == 0) {
    style.invisible = true;
    return style;
  }
  // Set before the reverse-video return, so F0h is reverse and blinking; bit 3 is not read there,
  // so 78h gives the same style as 70h.
  style.blink = attribute & attr_blink;
  if (fg == 0 && bg == 7) {
    style.reverse = true;
    return style;
  }
  style.underline = fg == 1;
  style.bold = attribute & attr_bright;
  return style;
}

}  // namespace pc
