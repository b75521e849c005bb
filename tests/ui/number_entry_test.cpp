// Number entry: what each form accepts, the limits, Backspace, Return with
// nothing typed, the clamping parse, and the echo on the prompt line.
#include "ui/number_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/direct_screen.h"
#include "panel_fixture.h"

namespace {

using ui_test::PanelFixture;
using namespace ui_test::keys;

// A character key: its code without a scan code is enough for entry, which
// looks only at the character.
std::vector<std::uint16_t> typed(const std::string& text) {
  std::vector<std::uint16_t> keys;
  // The cast to an unsigned byte keeps the high byte of the key code zero. Where char is signed, a
  // character such as B1h would otherwise widen to FFB1h.
  for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
  return keys;
}

// Joins key lists left to right, so a case reads in the order the keys are pressed. The left list
// is taken by value and extended, leaving shared lists such as ret unchanged. A bare braced list
// cannot be an operand of +, which is why the cases spell out the vector type around backspace,
// escape and the like.
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a,
                                     const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each form selects one call in run(), and with it the prompt, the base and the number of places.
enum class Form { hex, dec, oct, bin, signed_dec };

struct EntryCase {
  const char* name;
  Form form;
  std::vector<std::uint16_t> keys;  // Return ends each list
  // Signed results are held as their 32-bit pattern, so -5 is expected as 0xFFFFFFFB.
  std::uint32_t value;
  std::string line;  // the prompt line from column 5 when entry returns
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct. It has to stay in the namespace of EntryCase to be
// found.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

class NumberEntry : public PanelFixture, public ::testing::WithParamInterface<EntryCase> {
 protected:
  // Entry draws its prompt where text_row and text_col stand, so both are set first; ValueAndEcho
  // reads the screen back from the same row 11, column 5. The last argument limits the digits.
  // Eight hexadecimal or 32 binary digits fill 32 bits exactly, but ten decimal or eleven octal
  // digits can go beyond: octal 40000000000 is 2^32, one above the maximum, so those forms also
  // need the clamp.
  std::uint32_t run(Form form) {
    console::text_row = 11;
    console::text_col = 5;
    switch (form) {
      case Form::hex:
        return ui::enter_number("(HEX)Number:", 16, 8);
      case Form::dec:
        return ui::enter_number("(DEC)NUMBER:", 10, 10);
      case Form::oct:
        return ui::enter_number("(OCT)Number:", 8, 11);
      case Form::bin:
        return ui::enter_number("BIN:", 2, 32);
      case Form::signed_dec:
        // The conversion is modulo 2^32, which lets signed and unsigned forms share one expected
        // value type: -1 becomes 0xFFFFFFFF.
        return static_cast<std::uint32_t>(ui::enter_signed_number("(DEC)NUMBER:"));
    }
    return 0;
  }
};

TEST_P(NumberEntry, ValueAndEcho) {
  const EntryCase& c = GetParam();
  // The whole script is queued before run(), because entry does not return until it has read its
  // closing Return.
  for (auto k : c.keys) host.add_key(k);
  EXPECT_EQ(run(c.form), c.value);
  EXPECT_FALSE(host.keys_left()) << "entry ended before Return";
  // One cell more than the line is read, and it must be blank, so a refused or unerased character
  // would show. For "(HEX)Number:12345678", 20 characters from column 5, the extra cell is column
  // 25, where a ninth digit would land.
  EXPECT_EQ(panel_text(11, 5, static_cast<int>(c.line.size()) + 1), c.line + " ");
  for (int i = 0; i < static_cast<int>(c.line.size()); ++i) {
    EXPECT_EQ(panel_attr(11, 5 + i), 0x06) << "column " << 5 + i;
  }
  // text_col stands just after the last character shown.
  EXPECT_EQ(console::text_col, 5 + static_cast<int>(c.line.size()));
}

const std::vector<std::uint16_t> ret = {enter};

// Expected lines leave out refused keys but keep digits that the parse clamps. In
// backspace_frees_a_place_at_the_limit the 9 is refused, Backspace removes the 8, and A takes the
// eighth place, giving 1234567A. A signed number has eleven places with a minus and ten without.
// The case names become test name suffixes, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, NumberEntry,
    ::testing::Values(
        // Letters are kept and shown as typed.
        EntryCase{"hex_letters_as_typed", Form::hex, typed("abC") + ret, 0xABC, "(HEX)Number:abC"},
        EntryCase{"hex_ninth_digit_ignored", Form::hex, typed("123456789") + ret, 0x12345678,
                  "(HEX)Number:12345678"},
        EntryCase{"hex_other_letters_ignored", Form::hex, typed("gx-fF") + ret, 0xFF,
                  "(HEX)Number:fF"},
        EntryCase{"dec_letters_ignored", Form::dec, typed("1a2") + ret, 12, "(DEC)NUMBER:12"},
        EntryCase{"dec_max", Form::dec, typed("4294967295") + ret, 0xFFFFFFFF,
                  "(DEC)NUMBER:4294967295"},
        EntryCase{"dec_below_max", Form::dec, typed("4294967294") + ret, 0xFFFFFFFE,
                  "(DEC)NUMBER:4294967294"},
        EntryCase{"dec_clamped", Form::dec, typed("9999999999") + ret, 0xFFFFFFFF,
                  "(DEC)NUMBER:9999999999"},
        EntryCase{"dec_eleventh_digit_ignored", Form::dec, typed("12345678901") + ret, 1234567890,
                  "(DEC)NUMBER:1234567890"},
        EntryCase{"oct_max", Form::oct, typed("37777777777") + ret, 0xFFFFFFFF,
                  "(OCT)Number:37777777777"},
        EntryCase{"oct_clamped", Form::oct, typed("40000000000") + ret, 0xFFFFFFFF,
                  "(OCT)Number:40000000000"},
        EntryCase{"oct_twelfth_digit_and_8_9_ignored", Form::oct, typed("1892345670123") + ret,
                  012345670123, "(OCT)Number:12345670123"},
        EntryCase{"bin_33rd_digit_ignored", Form::bin, typed(std::string(33, '1')) + ret,
                  0xFFFFFFFF, "BIN:" + std::string(32, '1')},
        EntryCase{"bin_only_0_and_1", Form::bin, typed("1201") + ret, 5, "BIN:101"},
        // B1h has 31h in its low seven bits.
        EntryCase{"upper_half_counts_as_lower", Form::bin, std::vector<std::uint16_t>{0x00B1} + ret,
                  1, "BIN:1"},
        EntryCase{"return_with_nothing_typed_ignored", Form::bin, ret + typed("1") + ret, 1,
                  "BIN:1"},
        EntryCase{"return_after_erasing_everything_ignored", Form::hex,
                  typed("7") + std::vector<std::uint16_t>{backspace, enter} + typed("8") + ret, 8,
                  "(HEX)Number:8"},
        EntryCase{"backspace_with_nothing_typed_keeps_prompt", Form::hex,
                  std::vector<std::uint16_t>{backspace, backspace} + typed("5") + ret, 5,
                  "(HEX)Number:5"},
        EntryCase{"backspace_erases_last", Form::dec,
                  typed("123") + std::vector<std::uint16_t>{backspace} + typed("4") + ret, 124,
                  "(DEC)NUMBER:124"},
        EntryCase{"backspace_frees_a_place_at_the_limit", Form::hex,
                  typed("123456789") + std::vector<std::uint16_t>{backspace} + typed("A") + ret,
                  0x1234567A, "(HEX)Number:1234567A"},
        EntryCase{"keys_without_character_dropped", Form::hex,
                  std::vector<std::uint16_t>{f3, escape, 0x0000} + typed("1") + ret, 1,
                  "(HEX)Number:1"},
        EntryCase{"signed_minus_one", Form::signed_dec, typed("-1") + ret, 0xFFFFFFFF,
                  "(DEC)NUMBER:-1"},
        EntryCase{"signed_min", Form::signed_dec, typed("-2147483648") + ret, 0x80000000,
                  "(DEC)NUMBER:-2147483648"},
        EntryCase{"signed_clamped_below", Form::signed_dec, typed("-9999999999") + ret, 0x80000000,
                  "(DEC)NUMBER:-9999999999"},
        EntryCase{"signed_clamped_above_after_erased_minus", Form::signed_dec,
                  typed("-") + std::vector<std::uint16_t>{backspace} + typed("2147483648") + ret,
                  0x7FFFFFFF, "(DEC)NUMBER:2147483648"},
        EntryCase{"signed_max", Form::signed_dec, typed("2147483647") + ret, 0x7FFFFFFF,
                  "(DEC)NUMBER:2147483647"},
        EntryCase{"signed_minus_alone_is_zero", Form::signed_dec, typed("-") + ret, 0,
                  "(DEC)NUMBER:-"},
        EntryCase{"signed_second_minus_ignored", Form::signed_dec, typed("--5-") + ret, 0xFFFFFFFB,
                  "(DEC)NUMBER:-5"},
        EntryCase{"signed_eleven_places_with_minus", Form::signed_dec, typed("-123456789012") + ret,
                  static_cast<std::uint32_t>(-1234567890), "(DEC)NUMBER:-1234567890"},
        EntryCase{"signed_ten_places_without_minus", Form::signed_dec, typed("12345678901") + ret,
                  1234567890, "(DEC)NUMBER:1234567890"},
        EntryCase{"signed_letters_not_digits", Form::signed_dec, typed("a1") + ret, 1,
                  "(DEC)NUMBER:1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cursor stands where the next character will appear; after Backspace on
// the erased cell, which holds a blank.
TEST_F(PanelFixture, CursorFollowsTheTypedText) {
  std::vector<int> cursor_cols;
  // Runs at each wait for a key, before that key is handled, so five keys give five columns: 51,
  // 52 and 53 before a, b and c, 54 before Backspace, and 53 before Return.
  host.on_wait = [&](pc::Machine& m) { cursor_cols.push_back(m.cursor().col); };
  for (auto k : typed("abc")) host.add_key(k);
  host.add_keys({backspace, enter});
  console::text_row = 11;
  console::text_col = 5;
  EXPECT_EQ(ui::enter_number("(HEX)Number:", 16, 8), 0xABu);

  // Prompt ends at panel column 16, so the first character goes to 17 (screen 51).
  EXPECT_EQ(cursor_cols, (std::vector<int>{51, 52, 53, 54, 53}));
  EXPECT_EQ(machine.cursor().row, 11);
  EXPECT_EQ(panel_text(11, 17, 3), "ab ");
  // The erased cell keeps the attribute of the typed text; only its character turns blank.
  EXPECT_EQ(panel_attr(11, 19), 0x06);
}

TEST_F(PanelFixture, EntryTakesThePendingKeystrokeAsItsFirstCharacter) {
  // This key goes straight into the machine's keyboard buffer, while add_key below scripts one for
  // the host to deliver. The low byte 61h is the character; the high byte is the scan code.
  machine.push_key(0x1E61);  // a, left pending by the key loop
  host.add_key(enter);
  console::text_row = 11;
  console::text_col = 5;
  EXPECT_EQ(ui::enter_number("(HEX)Number:", 16, 8), 0xAu);
  // The single wait is for Return: the pending key was taken without waiting. Had entry thrown it
  // away, the Return would have met an empty number.
  EXPECT_EQ(host.waits(), 1);
}

// For each base the first character beyond its digits is refused: 2, 8, A and g.
TEST(DigitOfBase, DigitsLettersAndTheUpperHalf) {
  EXPECT_TRUE(ui::is_digit_of_base('1', 2));
  EXPECT_FALSE(ui::is_digit_of_base('2', 2));
  EXPECT_TRUE(ui::is_digit_of_base('7', 8));
  EXPECT_FALSE(ui::is_digit_of_base('8', 8));
  EXPECT_TRUE(ui::is_digit_of_base('9', 10));
  EXPECT_FALSE(ui::is_digit_of_base('A', 10));
  EXPECT_TRUE(ui::is_digit_of_base('a', 16));
  EXPECT_TRUE(ui::is_digit_of_base('F', 16));
  EXPECT_FALSE(ui::is_digit_of_base('g', 16));
  // Refused here although entry takes the same byte as 1, so the reduction to seven bits belongs
  // to entry and not to this check.
  EXPECT_FALSE(ui::is_digit_of_base(0xB1, 16));
  // The minus is no digit in this check; signed entry has to accept it separately.
  EXPECT_FALSE(ui::is_digit_of_base('-', 10));
}

}  // namespace
