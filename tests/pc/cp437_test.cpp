#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Decodes one UTF-8 sequence; returns 0xFFFFFFFF when it is not well formed.
char32_t decode_utf8(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    const char32_t cp = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return cp >= 0x80 ? cp : 0xFFFFFFFF;
  }
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const char32_t cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return cp >= 0x800 ? cp : 0xFFFFFFFF;
  }
  return 0xFFFFFFFF;
}

TEST(Cp437, SpotChecks) {
  struct Case {
    std::uint8_t ch;
    char32_t cp;
    const char* utf8;
  };
  for (const auto& [ch, cp, utf8] :
       {Case{0x00, U' ', " "}, Case{0x01, U'☺', "☺"},          Case{0x02, U'☻', "☻"},
        Case{0x07, U'•', "•"}, Case{0x0D, U'♪', "♪"},          Case{0x14, U'¶', "¶"},
        Case{0x1F, U'▼', "▼"}, Case{'A', U'A', "A"},           Case{'~', U'~', "~"},
        Case{0x7F, U'⌂', "⌂"}, Case{0x80, U'Ç', "Ç"},          Case{0xB0, U'░', "░"},
        Case{0xBA, U'║', "║"}, Case{0xC9, U'╔', "╔"},          Case{0xCD, U'═', "═"},
        Case{0xDB, U'█', "█"}, Case{0xE1, U'ß', "ß"},          Case{0xE3, U'π', "π"},
        Case{0xFE, U'■', "■"}, Case{0xFF, U'\u00A0', "\u00A0"}}) {
    EXPECT_EQ(pc::cp437_to_unicode(ch), cp) << int{ch};
    EXPECT_EQ(pc::cp437_to_utf8(ch), utf8) << int{ch};
  }
}

// Each byte shows as one distinct, printable glyph: no control character can
// reach a terminal, and the UTF-8 is what the code point says.
TEST(Cp437, EveryByteIsOneDistinctPrintableGlyph) {
  std::set<char32_t> seen;
  for (int ch = 0; ch < 256; ++ch) {
    const char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(ch));
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << ch;
    EXPECT_EQ(decode_utf8(pc::cp437_to_utf8(static_cast<std::uint8_t>(ch))), cp) << ch;
    if (ch != 0) seen.insert(cp);  // 00h and 20h are both a blank
  }
  EXPECT_EQ(seen.size(), 255u);
}

}  // namespace
