// How an attribute byte of the PC's screen looks in a terminal: colours in
// the terminal's numbering and the video attributes.
#pragma once

#include <cstdint>

#include "pc/text_attribute.h"

namespace host {

// What the terminal can show, best first.
enum class ColorDepth {
  xterm256,  // the CGA's own colours, nearest in the 256-colour cube
  ansi16,    // the terminal's 16 ANSI colours, in CGA order
  ansi8,     // 8 ANSI colours, bright foregrounds as bold
  none,      // video attributes only
};

// The xterm-256 colour (16-255, the cube and the grey ramp, which no theme
// changes) nearest to an RGB colour.
int nearest_xterm256(std::uint32_t rgb);

// The terminal's colour number for CGA colour `cga` (0-15) at this depth;
// -1 with ColorDepth::none.
int terminal_color(int cga, ColorDepth depth);

// A colour adapter's attribute: bits 0-3 foreground, 4-6 background, 7 blink.
//
// With ColorDepth::none (a terminal without colours, or NO_COLOR) the one
// rule for a colour attribute without colour keeps what the colour screen
// tells apart: a bright foreground (bit 3) is bold, a background other than
// black is reverse video (dark text on a light field: 70h and 71h alike),
// a foreground in its background's colour is invisible, and bit 7 blinks.
// A blue foreground is no underline: that is the monochrome adapter's rule
// for its own attributes (pc::mono_cell_style), not what a colour screen
// shows.
pc::CellStyle color_cell_style(std::uint8_t attribute, ColorDepth depth);

}  // namespace host
