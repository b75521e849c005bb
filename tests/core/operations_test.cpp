/*
 * Runs the calculator's operations on the global register file and checks the result, its
 * hexadecimal text, the label and that the rest stayed as it was. The table-driven tests load the
 * registers, capture the whole state, call the operation and then name the one register that may
 * differ from the capture. The capture has to follow the last set_register, because that call
 * rewrites the register's texts as well. Operands and results are written as unsigned 32-bit
 * patterns, so a negative number appears in two's complement: FFFFFFF9h is -7.
 */
#include "core/operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/register_file.h"
#include "core_fixture.h"

namespace core_test {
namespace {

// Results are compared as eight-digit text so that a failure prints in hexadecimal, in the form
// hex_text uses; nine chars hold the digits and the terminator.
std::string hex8(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return text;
}

// Puts the name of the case into the name of the test. GoogleTest accepts only letters, digits and
// underscores there, and the names in one suite must differ.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- R3 = R1 op R2

struct TwoOperandCase {
  const char* name;
  // A plain function pointer, so operations that need a size are wrapped in captureless lambdas.
  // op_rol and op_ror take 1 for the low byte, 2 for the low word and 3 for the whole register,
  // and clear the bits above that size.
  void (*op)();
  // For shifts and rotates r2 is the count, taken modulo the width: byte 81h rotated right by 9
  // acts as by 1 and gives C0h, and the long 12345678h by 36 acts as by 4 and gives 81234567h. A
  // shift by 32 copies R1, and one by 33 moves it by 1.
  std::uint32_t r1, r2, expected;
  const char* label;
};

void PrintTo(const TwoOperandCase& c, std::ostream* os) {
  *os << c.name;
}

class TwoOperandTest : public CoreTest, public ::testing::WithParamInterface<TwoOperandCase> {};

TEST_P(TwoOperandTest, WritesAndReformatsRegister3Only) {
  const TwoOperandCase& c = GetParam();
  set_register(1, c.r1);
  set_register(2, c.r2);
  // A mark that no case expects, so an operation that leaves register 3 alone cannot pass.
  set_register(3, 0xDEADBEEF);
  // With word 2 current, an operation that wrote to the current word instead of register 3 would
  // alter register 2 and be caught.
  core::register_file.cur_word = 2;
  core::register_file.word_text[0] = '2';
  const CoreState before = capture_state();

  c.op();
  EXPECT_EQ(hex8(value(3)), hex8(c.expected));
  EXPECT_EQ(hex_text(3), hex8(c.expected));
  EXPECT_EQ(label(), c.label);
  expect_other_registers_kept(before, 3);
  EXPECT_EQ(machine.beep_count(), 0u);
}

// Division is signed and drops the fraction: -7 / 2 gives -3, FFFFFFFDh. The remainder is
// unsigned: FFFFFFFFh mod 10 is 4294967295 mod 10 = 5, not -1. 80000000h / -1 would overflow a C++
// int division and must give 80000000h back. SEG adds R1 * 16 and R2 in 32 bits, so B800h and 10h
// give B8010h, and 10000000h * 16 wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoOperandTest,
    ::testing::Values(
        TwoOperandCase{"add_overflows", core::op_add, 0x7FFFFFFF, 1, 0x80000000, "ADD"},
        TwoOperandCase{"sub_borrows", core::op_sub, 0, 1, 0xFFFFFFFF, "SUB"},
        TwoOperandCase{"mul_keeps_low_bits", core::op_mul, 0x10000, 0x10000, 0, "MUL"},
        TwoOperandCase{"mul_signed", core::op_mul, 0xFFFFFFFE, 3, 0xFFFFFFFA, "MUL"},
        TwoOperandCase{"div_negative_dividend", core::op_div, 0xFFFFFFF9, 2, 0xFFFFFFFD, "DIV"},
        TwoOperandCase{"div_negative_divisor", core::op_div, 7, 0xFFFFFFFE, 0xFFFFFFFD, "DIV"},
        TwoOperandCase{"div_both_negative", core::op_div, 0xFFFFFFF9, 0xFFFFFFFE, 3, "DIV"},
        TwoOperandCase{"div_min_by_minus_one", core::op_div, 0x80000000, 0xFFFFFFFF, 0x80000000,
                       "DIV"},
        TwoOperandCase{"div_min_by_two", core::op_div, 0x80000000, 2, 0xC0000000, "DIV"},
        TwoOperandCase{"div_min_by_min", core::op_div, 0x80000000, 0x80000000, 1, "DIV"},
        TwoOperandCase{"div_max_by_min", core::op_div, 0x7FFFFFFF, 0x80000000, 0, "DIV"},
        TwoOperandCase{"mod_negative_dividend", core::op_mod, 0xFFFFFFF9, 2, 1, "MOD"},
        TwoOperandCase{"mod_negative_divisor", core::op_mod, 7, 0xFFFFFFFE, 7, "MOD"},
        TwoOperandCase{"mod_minus_one_by_ten", core::op_mod, 0xFFFFFFFF, 10, 5, "MOD"},
        TwoOperandCase{"and", core::op_and, 0xF0F0F0F0, 0xFF00FF00, 0xF000F000, "AND"},
        TwoOperandCase{"or", core::op_or, 0xF0F00000, 0x0000F0F0, 0xF0F0F0F0, " OR"},
        TwoOperandCase{"xor", core::op_xor, 0xFFFF0000, 0xFF00FF00, 0x00FFFF00, "XOR"},
        TwoOperandCase{"shr_logical", core::op_shr, 0xFFFFFFF0, 4, 0x0FFFFFFF, "SHR"},
        TwoOperandCase{"shr_by_31", core::op_shr, 0x80000000, 31, 1, "SHR"},
        TwoOperandCase{"shr_by_32_copies", core::op_shr, 0x80000001, 32, 0x80000001, "SHR"},
        TwoOperandCase{"shl_by_31", core::op_shl, 1, 31, 0x80000000, "SHL"},
        TwoOperandCase{"shl_by_32_copies", core::op_shl, 0x80000001, 32, 0x80000001, "SHL"},
        TwoOperandCase{"shl_by_33", core::op_shl, 1, 33, 2, "SHL"},
        TwoOperandCase{"rol_byte", [] { core::op_rol(1); }, 0x12345681, 1, 0x03, "ROL"},
        TwoOperandCase{"rol_byte_by_8_clears_upper", [] { core::op_rol(1); }, 0x12345681, 8, 0x81,
                       "ROL"},
        TwoOperandCase{"rol_word_by_17", [] { core::op_rol(2); }, 0x12348001, 17, 0x03, "ROL"},
        TwoOperandCase{"rol_long", [] { core::op_rol(3); }, 0x80000001, 1, 0x03, "ROL"},
        TwoOperandCase{"rol_long_by_32_copies", [] { core::op_rol(3); }, 0x80000001, 32, 0x80000001,
                       "ROL"},
        TwoOperandCase{"ror_byte", [] { core::op_ror(1); }, 0x12345681, 1, 0xC0, "ROR"},
        TwoOperandCase{"ror_byte_by_9", [] { core::op_ror(1); }, 0x12345681, 9, 0xC0, "ROR"},
        TwoOperandCase{"ror_word", [] { core::op_ror(2); }, 0x12348001, 1, 0xC000, "ROR"},
        TwoOperandCase{"ror_word_by_16_clears_upper", [] { core::op_ror(2); }, 0x12348001, 16,
                       0x8001, "ROR"},
        TwoOperandCase{"ror_long", [] { core::op_ror(3); }, 0x00000003, 1, 0x80000001, "ROR"},
        TwoOperandCase{"ror_long_by_36", [] { core::op_ror(3); }, 0x12345678, 36, 0x81234567,
                       "ROR"},
        TwoOperandCase{"seg_linear_address", core::op_seg, 0xB800, 0x10, 0x000B8010, "SEG"},
        TwoOperandCase{"seg_wraps", core::op_seg, 0x10000000, 5, 5, "SEG"}),
    case_name<TwoOperandCase>);

// --- operations on the current word W

constexpr int in_place = 0;  // the target is W itself

struct CurrentWordCase {
  const char* name;
  void (*op)();
  int cur_word;
  // r3 is an input only to SUM; for the rest it is a starting value that must be replaced or, for
  // an in-place operation, kept.
  std::uint32_t w, r3, expected;
  int target;  // 3, or in_place
  const char* label;
};

void PrintTo(const CurrentWordCase& c, std::ostream* os) {
  *os << c.name;
}

class CurrentWordTest : public CoreTest, public ::testing::WithParamInterface<CurrentWordCase> {};

TEST_P(CurrentWordTest, WritesAndReformatsItsTargetOnly) {
  const CurrentWordCase& c = GetParam();
  // The word registers are 1 and 2, so 3 minus the one gives the other.
  const int other_word = 3 - c.cur_word;
  const int target = c.target == in_place ? c.cur_word : 3;
  core::register_file.cur_word = static_cast<std::int16_t>(c.cur_word);
  core::register_file.word_text[0] = static_cast<char>('0' + c.cur_word);
  set_register(c.cur_word, c.w);
  set_register(other_word, 0x5A5A5A5A);
  set_register(3, c.r3);
  const CoreState before = capture_state();

  c.op();
  EXPECT_EQ(hex8(value(target)), hex8(c.expected));
  EXPECT_EQ(hex_text(target), hex8(c.expected));
  EXPECT_EQ(label(), c.label);
  // For an in-place case the target is the current word, so this also requires register 3 and its
  // texts to be unchanged.
  expect_other_registers_kept(before, target);
}

// NEG, NOT and SUM write register 3; INC, DEC and SEX write W. op_sign_extend takes 0 for a byte
// and 1 for a word, unlike the rotates. The sign bit fills everything above it, whatever was
// there: 12345680h becomes FFFFFF80h, and FFFFFF7Fh becomes 0000007Fh because bit 7 is clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentWordTest,
    ::testing::Values(
        CurrentWordCase{"neg_min", core::op_neg, 1, 0x80000000, 7, 0x80000000, 3, "NEG"},
        CurrentWordCase{"neg_word_2", core::op_neg, 2, 1, 7, 0xFFFFFFFF, 3, "NEG"},
        CurrentWordCase{"not_zero", core::op_not, 1, 0, 7, 0xFFFFFFFF, 3, "NOT"},
        CurrentWordCase{"not_word_2", core::op_not, 2, 0x0F0F0F0F, 7, 0xF0F0F0F0, 3, "NOT"},
        CurrentWordCase{"sum_wraps", core::op_sum, 2, 0xFFFFFFFF, 5, 4, 3, "SUM"},
        CurrentWordCase{"inc_max", [] { core::op_inc_dec(+1); }, 1, 0x7FFFFFFF, 7, 0x80000000,
                        in_place, "INC"},
        CurrentWordCase{"inc_wraps_word_2", [] { core::op_inc_dec(+1); }, 2, 0xFFFFFFFF, 7, 0,
                        in_place, "INC"},
        CurrentWordCase{"dec_zero", [] { core::op_inc_dec(-1); }, 2, 0, 7, 0xFFFFFFFF, in_place,
                        "DEC"},
        CurrentWordCase{"dec_min", [] { core::op_inc_dec(-1); }, 1, 0x80000000, 7, 0x7FFFFFFF,
                        in_place, "DEC"},
        CurrentWordCase{"sex_byte_negative", [] { core::op_sign_extend(0); }, 1, 0x12345680, 7,
                        0xFFFFFF80, in_place, "SEX"},
        CurrentWordCase{"sex_byte_positive", [] { core::op_sign_extend(0); }, 2, 0x0000007F, 7,
                        0x0000007F, in_place, "SEX"},
        CurrentWordCase{"sex_byte_clears_upper", [] { core::op_sign_extend(0); }, 2, 0xFFFFFF7F, 7,
                        0x0000007F, in_place, "SEX"},
        CurrentWordCase{"sex_word_negative", [] { core::op_sign_extend(1); }, 2, 0x00018000, 7,
                        0xFFFF8000, in_place, "SEX"},
        CurrentWordCase{"sex_word_positive", [] { core::op_sign_extend(1); }, 1, 0xFFFF7FFF, 7,
                        0x00007FFF, in_place, "SEX"}),
    case_name<CurrentWordCase>);

using OperationsTest = CoreTest;

// After the reset word 1 is current and register 3 is 0, so two calls give 0 + 1 + 1 = 2.
TEST_F(OperationsTest, SumAccumulatesIntoRegister3) {
  set_register(1, 1);
  core::op_sum();
  core::op_sum();
  EXPECT_EQ(value(3), 2u);
  EXPECT_EQ(value(1), 1u);
  EXPECT_EQ(hex_text(3), "00000002");
}

TEST_F(OperationsTest, SizesOutsideByteWordAndLongChangeNothing) {
  set_register(1, 0x80000001);
  // 21h is 33, which is 1 modulo 8, 16 or 32, so a rotate at one of these widths would really move
  // bits and register 3 would lose its mark.
  set_register(2, 0x21);
  set_register(3, 0x12345678);
  set_label("ADD");
  const CoreState before = capture_state();
  // 0 and 4 lie just outside the valid 1 to 3, and 32 is a width in bits, which must not be taken
  // for a size code.
  for (int size : {-1, 0, 4, 32}) {
    core::op_rol(size);
    core::op_ror(size);
  }
  for (int size : {-1, 2, 8}) core::op_sign_extend(size);
  expect_nothing_changed(before);
}

// --- division by zero

struct DivideByZeroCase {
  const char* name;
  void (*op)();
};

void PrintTo(const DivideByZeroCase& c, std::ostream* os) {
  *os << c.name;
}

class DivideByZeroTest : public CoreTest, public ::testing::WithParamInterface<DivideByZeroCase> {};

TEST_P(DivideByZeroTest, ShowsSlashZeroBeepsAndChangesNoRegister) {
  set_register(1, 0x80000000);
  set_register(2, 0);
  set_register(3, 0x12345678);
  set_label("ADD");
  // Not const, because the label is the one part of the state that may change: it is replaced by
  // the expected one below, and the rest must match as captured.
  CoreState before = capture_state();

  GetParam().op();
  EXPECT_EQ(label(), " /0");
  EXPECT_EQ(machine.beep_count(), 1u);
  before.func_label = " /0";
  expect_nothing_changed(before);
}

INSTANTIATE_TEST_SUITE_P(Divisions, DivideByZeroTest,
                         ::testing::Values(DivideByZeroCase{"div", core::op_div},
                                           DivideByZeroCase{"mod", core::op_mod}),
                         case_name<DivideByZeroCase>);

// --- peek

struct PokedByte {
  std::uint16_t segment, offset;
  std::uint8_t value;
};

struct PeekCase {
  const char* name;
  std::uint16_t segment, offset;
  // Bytes planted before the peek. 11h, 22h, 33h, 44h at rising addresses read as 44332211h, since
  // a word has its low byte first and the first word is the low one.
  std::vector<PokedByte> memory;
  std::uint32_t expected;
};

void PrintTo(const PeekCase& c, std::ostream* os) {
  *os << c.name;
}

class PeekTest : public CoreTest, public ::testing::WithParamInterface<PeekCase> {};

TEST_P(PeekTest, ReadsTwoWordsWithinTheSegmentIntoRegister3) {
  const PeekCase& c = GetParam();
  for (const PokedByte& b : c.memory) machine.write_byte(b.segment, b.offset, b.value);
  set_register(1, 0x11111111);
  set_register(2, 0x22222222);
  const CoreState before = capture_state();
  const std::vector<std::uint8_t> memory_before(machine.memory().begin(), machine.memory().end());

  core::op_peek(c.segment, c.offset);
  EXPECT_EQ(hex8(value(3)), hex8(c.expected));
  EXPECT_EQ(hex_text(3), hex8(c.expected));
  EXPECT_EQ(label(), "PEK");
  expect_other_registers_kept(before, 3);
  const std::vector<std::uint8_t> memory_after(machine.memory().begin(), machine.memory().end());
  EXPECT_TRUE(memory_after == memory_before) << "the peek wrote memory";
}

// 1234:FFFE is linear 2233Eh, and the next word in plain address order is at 22340h, which is
// 2234:0000 and holds EEh bytes. The peek must go to 1234:0000 instead, so CCh and DDh form the
// high word.
INSTANTIATE_TEST_SUITE_P(Addresses, PeekTest,
                         ::testing::Values(PeekCase{"timer_ticks",
                                                    0x0000,
                                                    0x046C,
                                                    {{0x0000, 0x046C, 0x11},
                                                     {0x0000, 0x046D, 0x22},
                                                     {0x0000, 0x046E, 0x33},
                                                     {0x0000, 0x046F, 0x44}},
                                                    0x44332211},
                                           // The same linear address through another segment.
                                           PeekCase{"other_segment_same_address",
                                                    0x0040,
                                                    0x006C,
                                                    {{0x0000, 0x046C, 0x11},
                                                     {0x0000, 0x046D, 0x22},
                                                     {0x0000, 0x046E, 0x33},
                                                     {0x0000, 0x046F, 0x44}},
                                                    0x44332211},
                                           // The high word comes from offset 0 of the same segment,
                                           // not from the 64 KiB above it.
                                           PeekCase{"offset_FFFE_wraps_in_segment",
                                                    0x1234,
                                                    0xFFFE,
                                                    {{0x1234, 0xFFFE, 0xAA},
                                                     {0x1234, 0xFFFF, 0xBB},
                                                     {0x1234, 0x0000, 0xCC},
                                                     {0x1234, 0x0001, 0xDD},
                                                     {0x2234, 0x0000, 0xEE},
                                                     {0x2234, 0x0001, 0xEE}},
                                                    0xDDCCBBAA}),
                         case_name<PeekCase>);

}  // namespace
}  // namespace core_test
