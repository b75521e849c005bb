// Numbers pasted as people write them: typed as the digits they mean in
// the current base, or refused with the reason; never a different number.
#include "host/core/pasted_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/pasted_numbers.h"
#include "host/core/pasted_text.h"
#include "pc/keyboard_codes.h"

namespace {

struct Case {
  const char* word;
  int base;
  const char* digits;  // nullptr: no number, typed as it is; "": refused
  const char* notice;
};

TEST(PastedNumber, IsTypedAsTheDigitsItMeansInTheBase) {
  const std::vector<Case> cases = {
      {"1234", 16, "1234", ""},
      {"DEADBEEF", 16, nullptr, ""},  // no decimal digit: typed as it is, the same
      {"DEADBEE5", 16, "DEADBEE5", ""},
      {"deadbee5", 16, "DEADBEE5", ""},
      {"0xDEADBEEF", 16, "DEADBEEF", "\"0xDEADBEEF\" pasted as DEADBEEF (BASE 16)"},
      {"0xDEAD'BEEF", 16, "DEADBEEF", "\"0xDEAD'BEEF\" pasted as DEADBEEF (BASE 16)"},
      {"1Fh", 16, "1F", "\"1Fh\" pasted as 1F (BASE 16)"},
      {"0x1F", 10, "31", "\"0x1F\" pasted as 31 (BASE 10)"},
      {"0b101", 16, "5", "\"0b101\" pasted as 5 (BASE 16)"},
      {"0o17", 10, "15", "\"0o17\" pasted as 15 (BASE 10)"},
      {"1_000", 10, "1000", "\"1_000\" pasted as 1000 (BASE 10)"},
      {"-5", 10, "-5", ""},
      {"-5", 16, "FFFFFFFB", "\"-5\" pasted as FFFFFFFB (BASE 16)"},
      {"-2147483648", 10, "-2147483648", ""},
      {"4294967295", 10, "4294967295", ""},
      {"0xDEADBEEF", 10, "3735928559", "\"0xDEADBEEF\" pasted as 3735928559 (BASE 10)"},
      {"4294967296", 10, "", "\"4294967296\" is more than 32 bits: not pasted"},
      {"0x1DEADBEEF", 16, "", "\"0x1DEADBEEF\" is more than 32 bits: not pasted"},
      {"DEADBEEF1", 16, "", "\"DEADBEEF1\" is more than 32 bits: not pasted"},
      {"-2147483649", 10, "", "\"-2147483649\" is more than 32 bits: not pasted"},
      {"FF80", 10, "", "\"FF80\" is no number in base 10 (F2 changes the base): not pasted"},
      {"19", 8, "", "\"19\" is no number in base 8 (F2 changes the base): not pasted"},
      {"0x", 16, "", "\"0x\" is no number in base 16 (F2 changes the base): not pasted"},
      {"0b102", 16, "", "\"0b102\" is no number: not pasted"},
      {"hello", 16, nullptr, ""},
      {"%5", 10, nullptr, ""},
      {"1-2", 10, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " in base " + std::to_string(c.base));
    const auto number = host::read_pasted_number(c.word, c.base);
    if (!c.digits) {
      EXPECT_FALSE(number);
      continue;
    }
    ASSERT_TRUE(number);
    EXPECT_EQ(number->digits, c.digits);
    EXPECT_EQ(number->notice, c.notice);
  }
}

std::string typed(const std::vector<std::uint16_t>& keys) {
  std::string text;
  for (std::uint16_t k : keys) text += static_cast<char>(pc::key::ascii_of(k));
  return text;
}

// A paste's words are read one by one, however the paste comes in pieces;
// what is no number, and the white space between, goes on as it was.
TEST(PastedNumbers, ReadsEachWordOfAPasteInPieces) {
  int base = 16;
  host::PastedNumbers numbers([&base] { return base; });
  std::vector<std::uint16_t> out;
  numbers.add(host::paste_keys("0xDE"), out);
  EXPECT_TRUE(out.empty()) << "the word waits for its end";
  numbers.add(host::paste_keys("AD\n5 a-b x1 "), out);
  numbers.add(host::paste_keys("4294967296"), out);
  numbers.end(out);
  EXPECT_EQ(typed(out), "DEAD\r5 a-b  ");
  EXPECT_EQ(
      numbers.take_notices(),
      (std::vector<std::string>{"\"0xDEAD\" pasted as DEAD (BASE 16)",
                                "\"x1\" is no number in base 16 (F2 changes the base): not pasted",
                                "\"4294967296\" is more than 32 bits: not pasted"}));
}

TEST(PastedNumbers, WithoutABaseEveryKeyGoesOnAsItWas) {
  host::PastedNumbers numbers;
  std::vector<std::uint16_t> out;
  numbers.add(host::paste_keys("0x1F"), out);
  numbers.end(out);
  EXPECT_EQ(typed(out), "0x1F");
}

}  // namespace
