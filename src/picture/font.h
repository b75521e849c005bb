// The character generator's fonts: 256 glyphs of 8 dots a scan line. The
// ninth dot of each scan line is the adapter's, not the font's (raster.h).
#pragma once

#include <array>
#include <cstdint>

namespace raster {

inline constexpr int cell_width = 9;
inline constexpr int glyph_width = 8;
inline constexpr int max_cell_height = 16;

struct Font {
  int cell_height;  // scan lines a cell: 16 on the VGA, 14 on the MDA
  // Each glyph's scan lines top to bottom, bit 7 the leftmost dot; lines
  // past cell_height are 0.
  std::array<std::array<std::uint8_t, max_cell_height>, 256> glyphs;
};

// Rasterised at build time from the IBM VGA 9x16 and MDA 9x14 faces of
// Debian's fonts-pc (VileR's Ultimate Oldschool PC Font Pack, CC BY-SA 4.0).
extern const Font vga_font;
extern const Font mda_font;

}  // namespace raster
