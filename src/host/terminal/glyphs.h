// Code page 437 characters where the locale cannot show Unicode.
#pragma once

#include <cstdint>

namespace host {

// An ASCII character, or a character of the terminal's alternate (line
// drawing) set named by its VT100 letter, as terminfo's acsc names them.
struct FallbackGlyph {
  char ch;
  bool alternate;
};

// The nearest a plain terminal comes to a code page 437 character: box
// drawing, blocks and some symbols from the alternate set, accented letters
// as their base letter, everything else as a look-alike. Always a printable
// character (20h-7Eh), never a control byte.
FallbackGlyph fallback_glyph(std::uint8_t ch);

}  // namespace host
