/*
 * Checks the UTF-8 helpers against fixed values: code points encoded to bytes, the sequence length
 * told by a lead byte, and the narrower range some lead bytes allow for the second byte. The three
 * are tested apart, with no state between them.
 */
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pc::utf8;

// Known encodings, one of each length, at the edges of each length.
TEST(Utf8, EncodesEachLength) {
  const auto text = [](char32_t cp) {
    const Encoded e = encode(cp);
    return std::string(e.bytes, e.length);
  };
  EXPECT_EQ(text(0x41), "A");
  EXPECT_EQ(text(0x7F), "\x7F");
  EXPECT_EQ(text(0x80), "\xC2\x80");
  EXPECT_EQ(text(0xE9), "\xC3\xA9");
  EXPECT_EQ(text(0x7FF), "\xDF\xBF");
  EXPECT_EQ(text(0x800), "\xE0\xA0\x80");
  EXPECT_EQ(text(0x263A), "\xE2\x98\xBA");
  EXPECT_EQ(text(0xFFFD), "\xEF\xBF\xBD");
  EXPECT_EQ(text(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(text(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST(Utf8, LengthFromTheLeadByte) {
  struct Case {
    unsigned char lead;
    std::size_t length;
  };
  // Length 0 marks a byte that starts no sequence: continuation bytes, C0h and C1h, which could
  // only begin overlong forms, and F5h upwards, past U+10FFFF.
  for (const Case& c : {Case{0x00, 1}, Case{0x7F, 1}, Case{0x80, 0}, Case{0xBF, 0}, Case{0xC0, 0},
                        Case{0xC1, 0}, Case{0xC2, 2}, Case{0xDF, 2}, Case{0xE0, 3}, Case{0xEF, 3},
                        Case{0xF0, 4}, Case{0xF4, 4}, Case{0xF5, 0}, Case{0xFF, 0}}) {
    EXPECT_EQ(length_of(c.lead), c.length) << int{c.lead};
  }
}

// No overlong form, no surrogate, nothing past U+10FFFF.
TEST(Utf8, TheSecondByteRulesOutWhatIsNoCharacter) {
  // E0 9F would reach at most U+07FF, which fits in two bytes; ED A0 would start at U+D800 and F4
  // 90 at U+110000.
  EXPECT_FALSE(second_byte_allowed(0xE0, 0x9F));  // overlong
  EXPECT_TRUE(second_byte_allowed(0xE0, 0xA0));
  EXPECT_FALSE(second_byte_allowed(0xED, 0xA0));  // a surrogate
  EXPECT_TRUE(second_byte_allowed(0xED, 0x9F));
  EXPECT_FALSE(second_byte_allowed(0xF0, 0x8F));  // overlong
  EXPECT_FALSE(second_byte_allowed(0xF4, 0x90));  // past U+10FFFF
  EXPECT_FALSE(second_byte_allowed(0xC3, 0x41));  // no continuation
}

}  // namespace
