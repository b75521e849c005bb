/*
 * Checks both ways of showing a code page 437 byte: as a Unicode character, and as a printable
 * ASCII fallback with a flag for the alternate character set. One test sweeps all 256 codes, the
 * other pins chosen ones.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "host/terminal/glyphs.h"
#include "pc/cp437.h"

namespace {

// Whatever the PC's screen holds, the terminal receives no control byte.
TEST(Glyphs, NoCodeBecomesAControlCharacter) {
  constexpr std::string_view alternate_letters = "`afghjklmnopqrstuvwxyz{|}~+,-.0";
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(cp, U' ');
    // DEL and the C1 controls, which a terminal may act on instead of drawing.
    EXPECT_FALSE(cp >= 0x7F && cp <= 0x9F);
    const host::FallbackGlyph g = host::fallback_glyph(static_cast<std::uint8_t>(code));
    EXPECT_GE(g.ch, ' ');
    EXPECT_LE(g.ch, '~');
    if (g.alternate) {
      EXPECT_NE(alternate_letters.find(g.ch), std::string_view::npos);
    }
  }
}

TEST(Glyphs, FallbacksLookLikeTheCharacter) {
  struct Case {
    std::uint8_t code;
    char ch;
    bool alternate;
  };
  // Double lines fall back to single ones: 0xCD gives q just as 0xC4 does.
  for (const Case& c : {Case{'A', 'A', false}, Case{0x00, ' ', false}, Case{0xC4, 'q', true},
                        Case{0xCD, 'q', true}, Case{0xBA, 'x', true}, Case{0xC9, 'l', true},
                        Case{0xBC, 'j', true}, Case{0xDB, '0', true}, Case{0xB1, 'a', true},
                        Case{0x82, 'e', false}, Case{0x1A, '+', true}, Case{0xF8, 'f', true}}) {
    const host::FallbackGlyph g = host::fallback_glyph(c.code);
    EXPECT_EQ(g.ch, c.ch) << std::hex << int{c.code};
    EXPECT_EQ(g.alternate, c.alternate) << std::hex << int{c.code};
  }
}

}  // namespace
