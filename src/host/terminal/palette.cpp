/*
 * Maps the PC's colours and attributes to what a terminal can show. The 256-colour numbers come
 * from a nearest-colour search run at compile time, the ANSI ones from a small reordering table.
 * color_cell_style settles which video attributes stand in for missing colours but leaves its
 * colours in the PC's numbering; terminal_color gives the terminal's number.
 */
#include "host/terminal/palette.h"

#include <array>
#include <limits>

namespace host {

namespace {

// ANSI numbers its colours red, green, blue as bits 0, 1, 2; the CGA as
// bits 2, 1, 0.
constexpr std::array<int, 8> ansi_of_cga = {0, 4, 2, 6, 1, 5, 3, 7};

// The 6 x 6 x 6 cube at 16-231 and the grey ramp at 232-255.
constexpr std::array<int, 6> cube_levels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int cube_first = 16, grey_first = 232, last_color = 255;

// Takes 16 to 255 only; a lower index would reach outside the cube's levels.
constexpr std::uint32_t xterm256_rgb(int index) {
  if (index >= grey_first) {
    // The ramp runs from 8 at index 232 to 238 at 255.
    const auto v = static_cast<std::uint32_t>(8 + 10 * (index - grey_first));
    return (v << 16) | (v << 8) | v;
  }
  // Red counts in 36s, green in 6s, blue in ones: 196 leaves 180, so levels 5, 0, 0, pure red.
  const int i = index - cube_first;
  const auto r = static_cast<std::uint32_t>(cube_levels[static_cast<std::size_t>(i / 36)]);
  const auto g = static_cast<std::uint32_t>(cube_levels[static_cast<std::size_t>(i / 6 % 6)]);
  const auto b = static_cast<std::uint32_t>(cube_levels[static_cast<std::size_t>(i % 6)]);
  return (r << 16) | (g << 8) | b;
}

constexpr std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  for (const int shift : {16, 8, 0}) {
    const auto ca = static_cast<int>((a >> shift) & 0xFF);
    const auto cb = static_cast<int>((b >> shift) & 0xFF);
    // Squares make the sign harmless, and three of at most 65025 fit easily.
    sum += static_cast<std::uint32_t>((ca - cb) * (ca - cb));
  }
  return sum;
}

constexpr int nearest_xterm256_of(std::uint32_t rgb) {
  int best = cube_first;
  std::uint32_t best_distance = std::numeric_limits<std::uint32_t>::max();
  for (int index = cube_first; index <= last_color; ++index) {
    const std::uint32_t d = distance(rgb, xterm256_rgb(index));
    // On a tie the lower index stays, so the cube goes before the grey ramp.
    if (d < best_distance) {
      best = index;
      best_distance = d;
    }
  }
  return best;
}

// The CGA's colours in the cube, found when calbrix is compiled.
constexpr std::array<int, 16> xterm256_of_cga = [] {
  std::array<int, 16> colors{};
  for (std::size_t cga = 0; cga < colors.size(); ++cga) {
    colors[cga] = nearest_xterm256_of(pc::cga_palette[cga]);
  }
  return colors;
}();

}  // namespace

int nearest_xterm256(std::uint32_t rgb) {
  return nearest_xterm256_of(rgb);
}

int terminal_color(int cga, ColorDepth depth) {
  const int ansi = ansi_of_cga[static_cast<std::size_t>(cga & 7)];
  switch (depth) {
    case ColorDepth::xterm256:
      return xterm256_of_cga[static_cast<std::size_t>(cga & 15)];
    case ColorDepth::ansi16:
      // Bit 3 means bright in both numberings: CGA 12 has base 4, which is ANSI 1, and becomes 9.
      return ansi + (cga & 8);
    case ColorDepth::ansi8:
      return ansi;
    case ColorDepth::none:
      break;
  }
  return -1;
}

pc::CellStyle color_cell_style(std::uint8_t attribute, ColorDepth depth) {
  const pc::CellStyle pc_style = pc::color_cell_style(attribute);
  const int fg = pc_style.fg;
  const int bg = pc_style.bg;
  pc::CellStyle style;
  style.blink = pc_style.blink;
  switch (depth) {
    case ColorDepth::xterm256:
    case ColorDepth::ansi16:
      style.fg = fg;
      style.bg = bg;
      break;
    case ColorDepth::ansi8:
      // The bright bit leaves the colour and returns as bold: foreground 12 is 4 in bold.
      style.fg = fg & 7;
      style.bg = bg;
      style.bold = attribute & pc::attr_bright;
      break;
    case ColorDepth::none:
      // Without colours: text on any background stands out in reverse; text
      // in its own background colour is not seen (palette.h).
      style.bold = attribute & pc::attr_bright;
      style.reverse = bg != 0;
      // The bright bit counts in this comparison: 11h is invisible, while 19h shows as bold in
      // reverse.
      style.invisible = fg == bg;
      break;
  }
  return style;
}

}  // namespace host
