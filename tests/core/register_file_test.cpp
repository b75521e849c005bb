/*
 * Drives the core register functions and checks the results directly in core::register_file and
 * core::radix_strings. Values mostly go in through the fixture's set_register, which leaves the
 * texts built; a test that needs a value without texts writes the registers array itself. The
 * parameterized suites run one body over a table of cases. The state is global, so tests that must
 * show what stayed untouched capture it first and compare against that copy afterwards.
 */
#include "core/register_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using RegisterFileTest = CoreTest;

TEST_F(RegisterFileTest, StartsWithZeroRegistersEmptyTextsBase16WordOneAndBlankLabel) {
  // Disturb everything first: the reset must bring back the start state.
  set_register(2, 0x12345678);
  // From the start state this leaves base 10 and word 2, so a reset that skipped either field
  // would show.
  core::cycle_base();
  core::toggle_word();
  core::reset_register_file();

  const core::RegisterFile& rf = core::register_file;
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rf.registers[r], 0) << "register " << r;
  EXPECT_EQ(rf.cur_word, 1);
  EXPECT_EQ(rf.base, 16);
  EXPECT_STREQ(rf.base_text, "16");
  EXPECT_STREQ(rf.word_text, "1");
  EXPECT_STREQ(rf.func_label, "    ");
  // Comparing whole structures also catches old characters left behind a leading NUL, which a
  // string comparison would miss.
  const core::RadixStrings nul_filled{};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(std::memcmp(&core::radix_strings[r], &nul_filled, sizeof nul_filled), 0)
        << "texts of register " << r;
  }
}

// --- the five texts

struct TextsCase {
  // The raw 32 bits; only the dec text reads them as signed.
  std::uint32_t value;
  // A sign and ten digits of the two's complement value: 0xFFFFFF01 is "-0000000255".
  const char* dec;
  const char* udec;
  const char* bin;
  // Eleven digits of three bits cover 33 bits, so the first digit holds only two and never passes
  // 3.
  const char* oct;
  const char* hex;
};

// GoogleTest finds this by argument lookup and prints the hex text in failure messages instead of
// the structure's raw bytes.
void PrintTo(const TextsCase& c, std::ostream* os) {
  *os << c.hex;
}

class FormatRegisterTest : public CoreTest, public ::testing::WithParamInterface<TextsCase> {};

TEST_P(FormatRegisterTest, BuildsFiveZeroFilledTextsOfTheirWidths) {
  const TextsCase& c = GetParam();
  // A longer text left in the slots must be overwritten completely.
  set_register(2, 0xFFFFFFFF);
  set_register(2, c.value);

  const core::RadixStrings& t = core::radix_strings[2];
  EXPECT_STREQ(t.dec_text, c.dec);
  EXPECT_STREQ(t.udec_text, c.udec);
  EXPECT_STREQ(t.bin_text, c.bin);
  EXPECT_STREQ(t.oct_text, c.oct);
  EXPECT_STREQ(t.hex_text, c.hex);
  // Each text fills its slot up to the slot's own NUL.
  EXPECT_EQ(std::strlen(t.dec_text), sizeof t.dec_text - 1);
  EXPECT_EQ(std::strlen(t.udec_text), sizeof t.udec_text - 1);
  EXPECT_EQ(std::strlen(t.bin_text), sizeof t.bin_text - 1);
  EXPECT_EQ(std::strlen(t.oct_text), sizeof t.oct_text - 1);
  EXPECT_EQ(std::strlen(t.hex_text), sizeof t.hex_text - 1);
}

// 0x7FFFFFFF and 0x80000000 stand on either side of the sign change, and the second has a
// magnitude that no positive 32-bit int can hold. The hex text also names the test, so two cases
// must not share one.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatRegisterTest,
    ::testing::Values(TextsCase{0x00000000, "+0000000000", "0000000000",
                                "00000000000000000000000000000000", "00000000000", "00000000"},
                      TextsCase{0x00000001, "+0000000001", "0000000001",
                                "00000000000000000000000000000001", "00000000001", "00000001"},
                      TextsCase{0xFFFFFFFF, "-0000000001", "4294967295",
                                "11111111111111111111111111111111", "37777777777", "FFFFFFFF"},
                      TextsCase{0x7FFFFFFF, "+2147483647", "2147483647",
                                "01111111111111111111111111111111", "17777777777", "7FFFFFFF"},
                      TextsCase{0x80000000, "-2147483648", "2147483648",
                                "10000000000000000000000000000000", "20000000000", "80000000"},
                      TextsCase{0xFFFFFF01, "-0000000255", "4294967041",
                                "11111111111111111111111100000001", "37777777401", "FFFFFF01"},
                      TextsCase{0xABCDEF01, "-1412567295", "2882400001",
                                "10101011110011011110111100000001", "25363367401", "ABCDEF01"}),
    [](const auto& info) { return std::string("x") + info.param.hex; });

// The texts as printf makes them, for values on both sides of every change
// in the number of digits of every base: the digits are counted before they
// are written, and a count one off shows here.
TEST_F(RegisterFileTest, TextsMatchPrintfAtEveryChangeOfDigitCount) {
  std::vector<std::uint32_t> values = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xDEADBEEF};
  for (std::uint64_t radix : {2, 8, 10, 16}) {
    // The power is 64 bits wide so that it can pass 0xFFFFFFFF and end the loop; in 32 bits,
    // doubling 0x80000000 would wrap to 0 and the loop would not end.
    for (std::uint64_t power = radix; power <= 0xFFFFFFFF; power *= radix) {
      // For radix 10 and power 1000 this adds 999, 1000 and 1001, the last number of three digits
      // and the first two of four.
      for (std::uint64_t v : {power - 1, power, power + 1})
        values.push_back(static_cast<std::uint32_t>(v));
    }
  }
  for (const std::uint32_t v : values) {
    set_register(1, v);
    const core::RadixStrings& t = core::radix_strings[1];
    // Negating as unsigned is defined for every value: 0x80000000 stays 0x80000000 and prints as
    // 2147483648, where negating the smallest int would overflow.
    const auto magnitude = (v >> 31) != 0 ? 0u - v : v;
    char dec[16], udec[16], oct[16], hex[16];
    std::snprintf(dec, sizeof dec, "%c%010u", (v >> 31) != 0 ? '-' : '+', magnitude);
    std::snprintf(udec, sizeof udec, "%010u", v);
    std::snprintf(oct, sizeof oct, "%011o", v);
    std::snprintf(hex, sizeof hex, "%08X", v);
    std::string bin;
    // Built by hand from bit 31 down, so the highest bit comes first and leading zeros are kept.
    for (int bit = 31; bit >= 0; --bit) bin += ((v >> bit) & 1) != 0 ? '1' : '0';
    EXPECT_STREQ(t.dec_text, dec) << v;
    EXPECT_STREQ(t.udec_text, udec) << v;
    EXPECT_STREQ(t.oct_text, oct) << v;
    EXPECT_STREQ(t.hex_text, hex) << v;
    EXPECT_EQ(t.bin_text, bin) << v;
  }
}

TEST_F(RegisterFileTest, FormatsOnlyTheRegisterNamed) {
  // Writing the array directly builds no texts, so register 3's hex text stays empty unless
  // format_register(1) reaches beyond its own register.
  core::register_file.registers[1] = 5;
  core::register_file.registers[3] = 7;
  core::format_register(1);
  EXPECT_STREQ(core::radix_strings[1].hex_text, "00000005");
  EXPECT_STREQ(core::radix_strings[3].hex_text, "");
}

struct ZeroFillCase {
  const char* name;
  const char* text;
  // At most 15, because the test writes a NUL at this index of a 16-byte slot.
  int width;
  const char* filled;
};

void PrintTo(const ZeroFillCase& c, std::ostream* os) {
  *os << c.name;
}

class ZeroFillTest : public ::testing::TestWithParam<ZeroFillCase> {};

TEST_P(ZeroFillTest, RightJustifiesWithZerosWithinTheWidth) {
  const ZeroFillCase& c = GetParam();
  char slot[16];
  // The filler makes unwritten places visible. For "123" and width 5 the slot holds 123, NUL, '#',
  // NUL, and every one of the first five characters must be rewritten to give "00123".
  std::memset(slot, '#', sizeof slot);
  std::strcpy(slot, c.text);
  slot[c.width] = '\0';  // the slot's own NUL ends the field
  core::zero_fill(slot, c.width);
  EXPECT_STREQ(slot, c.filled);
}

INSTANTIATE_TEST_SUITE_P(Texts, ZeroFillTest,
                         ::testing::Values(ZeroFillCase{"short", "123", 5, "00123"},
                                           ZeroFillCase{"empty", "", 3, "000"},
                                           ZeroFillCase{"one_digit", "7", 10, "0000000007"},
                                           ZeroFillCase{"exact", "12345", 5, "12345"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept out of the table above because that test's NUL at the width would itself cut this text to
// "1234" before the call.
TEST(ZeroFillLongText, LeavesATextAtLeastAsLongAsTheWidthUnchanged) {
  char text[] = "123456";
  core::zero_fill(text, 4);
  EXPECT_STREQ(text, "123456");
}

// --- state commands

TEST_F(RegisterFileTest, CycleBaseSteps16To10To8To16AndBlanksTheLabel) {
  set_register(1, 0x11);
  set_register(2, 0x22);
  set_register(3, 0x33);
  // The order matters: each step starts from the base the previous one left, beginning at 16. Base
  // 8 is shown as "08", which keeps the text two characters wide.
  const struct {
    int base;
    const char* text;
  } expected[] = {{10, "10"}, {8, "08"}, {16, "16"}};
  for (const auto& step : expected) {
    // Set again on every pass, since the previous cycle_base has already blanked it.
    set_label("ADD");
    CoreState before = capture_state();
    core::cycle_base();
    EXPECT_EQ(core::register_file.base, step.base);
    EXPECT_STREQ(core::register_file.base_text, step.text);
    EXPECT_EQ(label(), "    ");
    // The captured state is moved to the expected base and text, so the comparison accepts those
    // two changes and still notices others.
    before.base = step.base;
    before.base_text = step.text;
    expect_other_registers_kept(before, -1);
  }
}

TEST_F(RegisterFileTest, ToggleWordAlternatesOneAndTwoAndSetsThreeBlanks) {
  const struct {
    int word;
    const char* text;
  } expected[] = {{2, "2"}, {1, "1"}};
  for (const auto& step : expected) {
    set_label("ADD");
    core::toggle_word();
    EXPECT_EQ(core::register_file.cur_word, step.word);
    EXPECT_STREQ(core::register_file.word_text, step.text);
    // Three blanks here, against the four that cycle_base and the reset leave.
    EXPECT_EQ(label(), "   ");
  }
}

struct Pair {
  int a, b;
};

void PrintTo(const Pair& p, std::ostream* os) {
  *os << p.a << "-" << p.b;
}
std::string pair_name(const ::testing::TestParamInfo<Pair>& info) {
  // GoogleTest names allow no minus sign, so Pair{-1, 2} becomes "minus1_2".
  auto number = [](int r) { return r < 0 ? "minus" + std::to_string(-r) : std::to_string(r); };
  return number(info.param.a) + "_" + number(info.param.b);
}

class ExchangeTest : public CoreTest, public ::testing::WithParamInterface<Pair> {
 protected:
  // Three different values give three different sets of texts, so a copy from the wrong register
  // shows. The label starts non-blank to reveal whether an exchange touched it.
  // RefusedExchangeTest inherits this setup.
  ExchangeTest() {
    set_register(1, 0x11111111);
    set_register(2, 0xFFFFFF01);
    set_register(3, 0x80000000);
    set_label("XOR");
  }
};

TEST_P(ExchangeTest, SwapsValuesAndTextsThroughRegisterZero) {
  const auto [a, b] = GetParam();
  // Registers 1 to 3 add up to 6, so the pair 1 and 3 leaves 2. This holds only for two different
  // registers in that range.
  const int other = 6 - a - b;
  const CoreState before = capture_state();

  core::exchange_registers(a, b);
  EXPECT_EQ(value(a), before.registers[b]);
  EXPECT_EQ(value(b), before.registers[a]);
  EXPECT_EQ(std::memcmp(&core::radix_strings[a], &before.texts[b], sizeof before.texts[b]), 0);
  EXPECT_EQ(std::memcmp(&core::radix_strings[b], &before.texts[a], sizeof before.texts[a]), 0);
  // Register 0 is left holding a's old value and texts.
  EXPECT_EQ(value(0), before.registers[a]);
  EXPECT_EQ(std::memcmp(&core::radix_strings[0], &before.texts[a], sizeof before.texts[a]), 0);
  EXPECT_EQ(value(other), before.registers[other]);
  EXPECT_EQ(std::memcmp(&core::radix_strings[other], &before.texts[other], sizeof before.texts[a]),
            0);
  EXPECT_EQ(label(), "   ");
  EXPECT_EQ(machine.beep_count(), 0u);

  // A second exchange must undo the first. Register 0 is left out of the loop because it now holds
  // what a had before this call: for the pair 1 and 2 that is 0xFFFFFF01.
  core::exchange_registers(a, b);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(value(r), before.registers[r]) << "register " << r;
    EXPECT_EQ(std::memcmp(&core::radix_strings[r], &before.texts[r], sizeof before.texts[r]), 0)
        << "texts of register " << r;
  }
  EXPECT_EQ(label(), "   ");
}

INSTANTIATE_TEST_SUITE_P(KeyPairs, ExchangeTest,
                         ::testing::Values(Pair{1, 2}, Pair{1, 3}, Pair{2, 3}), pair_name);

TEST_F(RegisterFileTest, ExchangeCarriesTextsAsTheyStandWithoutFormatting) {
  // Register 3 has a value but was never formatted: its empty texts travel.
  set_register(1, 0x12345678);
  core::register_file.registers[3] = 0x42;
  core::exchange_registers(1, 3);
  // The value arrives while its texts stay empty, which shows that the exchange copies texts and
  // does not rebuild them from the value.
  EXPECT_EQ(value(1), 0x42u);
  EXPECT_STREQ(core::radix_strings[1].hex_text, "");
  EXPECT_STREQ(core::radix_strings[1].dec_text, "");
  EXPECT_STREQ(core::radix_strings[3].hex_text, "12345678");
  EXPECT_STREQ(core::radix_strings[3].bin_text, "00010010001101000101011001111000");
}

// A separate class lets the refused pairs have their own test body; instantiated on ExchangeTest
// they would run the swap checks too.
class RefusedExchangeTest : public ExchangeTest {};

TEST_P(RefusedExchangeTest, BeepsAndChangesNothingLabelIncluded) {
  const auto [a, b] = GetParam();
  const CoreState before = capture_state();
  core::exchange_registers(a, b);
  EXPECT_EQ(machine.beep_count(), 1u);
  expect_nothing_changed(before);
}

// Three kinds of pair are refused: a register with itself, any pair naming register 0, which the
// exchange uses as its scratch place, and numbers outside 0 to 3.
INSTANTIATE_TEST_SUITE_P(InvalidPairs, RefusedExchangeTest,
                         ::testing::Values(Pair{1, 1}, Pair{2, 2}, Pair{3, 3}, Pair{0, 1},
                                           Pair{2, 0}, Pair{0, 0}, Pair{1, 4}, Pair{4, 3},
                                           Pair{-1, 2}),
                         pair_name);

}  // namespace
}  // namespace core_test
