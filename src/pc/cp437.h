// Code page 437 glyphs as Unicode, for showing the PC's screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// The Unicode code point of a code page 437 byte: 00h is a blank, 01h-1Fh
// and 7Fh are their glyphs (263Ah for 01h ... 2302h for 7Fh).
char32_t cp437_to_unicode(std::uint8_t ch);

// The same glyph encoded as UTF-8 (1 to 3 bytes).
std::string_view cp437_to_utf8(std::uint8_t ch);

}  // namespace pc
