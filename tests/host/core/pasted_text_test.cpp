// Pasted text as keys: the one rule of the terminal and the page.
#include "host/core/pasted_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/keyboard_codes.h"

namespace {

TEST(PasteKeys, LineEndsAreEnterAndCharactersWithoutAKeyAreSkipped) {
  const auto k = [](char c) { return pc::key::of_char(c); };
  EXPECT_EQ(host::paste_keys("5\n7\n"),
            (std::vector<std::uint16_t>{k('5'), pc::key::enter, k('7'), pc::key::enter}));
  EXPECT_EQ(host::paste_keys("1\r\n2\r3"),
            (std::vector<std::uint16_t>{k('1'), pc::key::enter, k('2'), pc::key::enter, k('3')}));
  EXPECT_EQ(host::paste_keys("a\tB %"),
            (std::vector<std::uint16_t>{k('a'), k('\t'), k('B'), k(' '), k('%')}));
  // Beyond ASCII, and control characters, no key types them.
  EXPECT_EQ(host::paste_keys("\xC3\xA9"
                             "1\x1B\x7F"
                             "2\xE2\x82\xAC"),
            (std::vector<std::uint16_t>{k('1'), k('2')}));
  EXPECT_TRUE(host::paste_keys("").empty());
}

// A terminal's paste comes in pieces: a CR at the end of one and the LF at
// the start of the next are one line end.
TEST(PasteKeys, ACrAndItsLfInTwoPiecesAreOneEnter) {
  host::PastedText text;
  EXPECT_EQ(text.key_for('\r'), pc::key::enter);
  EXPECT_EQ(text.key_for('\n'), std::nullopt);
  EXPECT_EQ(text.key_for('\n'), pc::key::enter);
}

}  // namespace
