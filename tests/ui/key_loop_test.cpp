// The key loop: the whole key table, the entry rules, key-code capture, the
// peek, type-ahead, the cursor shapes, and quitting with the key pending.
#include "ui/key_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "core/register_file.h"
#include "panel_fixture.h"
#include "ui/panel.h"

namespace {

using ui_test::PanelFixture;
using namespace ui_test::keys;

// Runs the loop until it quits (-1) or the script is used up (0).
int run_key_loop() {
  try {
    return ui::key_loop();
  } catch (const pc::InputEnded&) {
    return 0;
  }
}

std::string hex8(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

class KeyLoop : public PanelFixture {
 protected:
  // What the panel and the register file must show after the loop.
  void expect_state(std::uint32_t r1, std::uint32_t r2, std::uint32_t r3, int cur_word,
                    const char* base_text, const std::string& func) {
    EXPECT_EQ(reg(1), r1);
    EXPECT_EQ(reg(2), r2);
    EXPECT_EQ(reg(3), r3);
    EXPECT_EQ(core::register_file.cur_word, cur_word);
    EXPECT_STREQ(core::register_file.base_text, base_text);
    EXPECT_EQ(core::register_file.func_label, func);
    // The panel was redrawn from freshly formatted texts.
    EXPECT_EQ(panel_text(1, 36, 8), hex8(r1));
    EXPECT_EQ(panel_text(2, 36, 8), hex8(r2));
    EXPECT_EQ(panel_text(3, 36, 8), hex8(r3));
    EXPECT_EQ(panel_text(9, 7, 2), base_text);
    EXPECT_EQ(panel_char(9, 18), '0' + cur_word);
    EXPECT_EQ(panel_text(9, 40, static_cast<int>(func.size())), func);
  }
};

// --- the key table --------------------------------------------------------

constexpr std::uint32_t r1_start = 0x12348081;
constexpr std::uint32_t r2_start = 0x00000011;
constexpr std::uint32_t r3_start = 0x00000100;

struct TableCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  std::uint32_t r1, r2, r3;
  int cur_word;
  const char* base_text;
  const char* func;
};

void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyTable : public KeyLoop, public ::testing::WithParamInterface<TableCase> {};

// From R1 = 12348081h, R2 = 11h, R3 = 100h, word 1, base 16.
TEST_P(KeyTable, RunsItsProcedure) {
  const TableCase& c = GetParam();
  set_registers(r1_start, r2_start, r3_start);
  for (auto k : c.keys) host.add_key(k);
  EXPECT_EQ(run_key_loop(), 0);
  EXPECT_FALSE(host.keys_left());
  expect_state(c.r1, c.r2, c.r3, c.cur_word, c.base_text, c.func);
}

constexpr std::uint32_t r1 = r1_start, r2 = r2_start, r3 = r3_start;

INSTANTIATE_TEST_SUITE_P(
    AllKeys, KeyTable,
    ::testing::Values(
        // F1 shows two pages, each closed by a key; the closing key is then discarded.
        TableCase{"F1_help", {key::f(1), 0x2D78, 0x1579}, r1, r2, r3, 1, "16", "    "},
        TableCase{"F2_base", {key::f(2)}, r1, r2, r3, 1, "10", "    "},
        TableCase{"F2_base_twice", {key::f(2), key::f(2)}, r1, r2, r3, 1, "08", "    "},
        TableCase{"F3_add", {key::f(3)}, r1, r2, 0x12348092, 1, "16", "ADD"},
        TableCase{"F4_neg", {key::f(4)}, r1, r2, 0xEDCB7F7F, 1, "16", "NEG"},
        TableCase{"F5_inc", {key::f(5)}, 0x12348082, r2, r3, 1, "16", "INC"},
        TableCase{"F6_shr", {key::f(6)}, r1, r2, 0x0000091A, 1, "16", "SHR"},
        TableCase{"F7_or", {key::f(7)}, r1, r2, 0x12348091, 1, "16", " OR"},
        TableCase{"F8_and", {key::f(8)}, r1, r2, 0x00000001, 1, "16", "AND"},
        TableCase{"F9_mul", {key::f(9)}, r1, r2, 0x357C8891, 1, "16", "MUL"},
        TableCase{"F10_exchange_1_3", {key::f(10)}, r3, r2, r1, 1, "16", "   "},
        TableCase{"Shift_F2_seg", {key::shift_f(2)}, r1, r2, 0x23480821, 1, "16", "SEG"},
        TableCase{"Shift_F3_sub", {key::shift_f(3)}, r1, r2, 0x12348070, 1, "16", "SUB"},
        TableCase{"Shift_F4_not", {key::shift_f(4)}, r1, r2, 0xEDCB7F7E, 1, "16", "NOT"},
        TableCase{"Shift_F5_dec", {key::shift_f(5)}, 0x12348080, r2, r3, 1, "16", "DEC"},
        TableCase{"Shift_F6_shl", {key::shift_f(6)}, r1, r2, 0x01020000, 1, "16", "SHL"},
        TableCase{"Shift_F7_xor", {key::shift_f(7)}, r1, r2, 0x12348090, 1, "16", "XOR"},
        TableCase{"Shift_F8_exchange_1_2", {key::shift_f(8)}, r2, r1, r3, 1, "16", "   "},
        TableCase{"Shift_F9_div", {key::shift_f(9)}, r1, r2, 0x011225AD, 1, "16", "DIV"},
        TableCase{"Shift_F10_exchange_2_3", {key::shift_f(10)}, r1, r3, r2, 1, "16", "   "},
        TableCase{"Ctrl_F1_capture_a", {ctrl_f1, key_a}, 0x00001E61, r2, r3, 1, "16", "SCD"},
        // Shift-F1 is only a key code here: the loop does not quit.
        TableCase{
            "Ctrl_F1_capture_quit_key", {ctrl_f1, shift_f1}, 0x00005400, r2, r3, 1, "16", "SCD"},
        TableCase{"Ctrl_F1_capture_key_0000", {ctrl_f1, 0x0000}, 0, r2, r3, 1, "16", "SCD"},
        // 1234:8081 lies in memory that nothing has written.
        TableCase{"Ctrl_F2_peek", {ctrl_f2}, r1, r2, 0, 1, "16", "PEK"},
        TableCase{"Alt_F1_mod", {key::alt_f(1)}, r1, r2, 0x00000004, 1, "16", "MOD"},
        TableCase{"Alt_F2_rol_byte", {key::alt_f(2)}, r1, r2, 0x00000003, 1, "16", "ROL"},
        TableCase{"Alt_F3_rol_word", {key::alt_f(3)}, r1, r2, 0x00000103, 1, "16", "ROL"},
        TableCase{"Alt_F4_rol_long", {key::alt_f(4)}, r1, r2, 0x01022469, 1, "16", "ROL"},
        TableCase{"Alt_F5_ror_byte", {key::alt_f(5)}, r1, r2, 0x000000C0, 1, "16", "ROR"},
        TableCase{"Alt_F6_ror_word", {key::alt_f(6)}, r1, r2, 0x0000C040, 1, "16", "ROR"},
        TableCase{"Alt_F7_ror_long", {key::alt_f(7)}, r1, r2, 0x4040891A, 1, "16", "ROR"},
        TableCase{"Alt_F8_sign_extend_byte", {key::alt_f(8)}, 0xFFFFFF81, r2, r3, 1, "16", "SEX"},
        TableCase{"Alt_F9_sign_extend_word", {key::alt_f(9)}, 0xFFFF8081, r2, r3, 1, "16", "SEX"},
        TableCase{"Alt_F10_sum", {key::alt_f(10)}, r1, r2, 0x12348181, 1, "16", "SUM"},
        TableCase{"Return_toggles_word", {enter}, r1, r2, r3, 2, "16", "   "},
        // The one-operand operations follow the current word.
        TableCase{"Return_then_inc_changes_word_2",
                  {enter, key::f(5)},
                  r1,
                  0x00000012,
                  r3,
                  2,
                  "16",
                  "INC"},
        // 0000:0011 lies in the vector table: vectors 4 and 5 point at the
        // ROM's IRET, F000:FF53.
        TableCase{
            "Return_then_peek_uses_word_2", {enter, ctrl_f2}, r1, r2, 0x53F000FF, 2, "16", "PEK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyLoop, QuitReturnsAtOnceWithTheKeyPending) {
  host.add_keys({f3, shift_f1});
  EXPECT_EQ(run_key_loop(), -1);
  EXPECT_EQ(machine.pending_keys(), 1);
  EXPECT_EQ(console::peek_key(), shift_f1);
  EXPECT_STREQ(core::register_file.func_label, "ADD");
}

TEST_F(KeyLoop, QuitDrawsNothing) {
  host.add_key(shift_f1);
  EXPECT_EQ(run_key_loop(), -1);
  EXPECT_EQ(panel_text(1, 1, 43), std::string(43, ' '));
}

// Of the keystrokes pending when a pass starts only the oldest is handled.
TEST_F(KeyLoop, TypeAheadIsDiscardedAfterTheOldestKey) {
  set_registers(1, 2, 0);
  host.add_group({f3, f5, shift_f1, enter});
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(1, 2, 3, 1, "16", "ADD");
  EXPECT_EQ(machine.pending_keys(), 0);
}

TEST_F(KeyLoop, UnassignedKeysOnlyRedrawThePanel) {
  set_registers(r1_start, r2_start, r3_start);
  std::strcpy(core::register_file.func_label, "ABC");
  ui::draw_panel();
  const std::vector<std::uint8_t> before(machine.displayed_page().begin(),
                                         machine.displayed_page().end());
  // Ctrl-F3 to Ctrl-F10, a pending 0000h (Ctrl-Break), and keys with codes
  // that no table entry has: Shift-F1's scan code with a character, Esc.
  for (std::uint16_t k = 0x6000; k <= 0x6700; k = static_cast<std::uint16_t>(k + 0x100)) {
    host.add_key(k);
  }
  host.add_keys({0x0000, 0x5401, 0x011B, 0x3B01});
  EXPECT_EQ(run_key_loop(), 0);
  EXPECT_FALSE(host.keys_left());
  expect_state(r1_start, r2_start, r3_start, 1, "16", "ABC");
  const std::vector<std::uint8_t> after(machine.displayed_page().begin(),
                                        machine.displayed_page().end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(machine.beep_count(), 0u);
}

TEST_F(KeyLoop, DivisionByZeroBeepsAndChangesNoRegister) {
  set_registers(7, 0, 0x55);
  host.add_keys({shift_f9, alt_f1});
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(7, 0, 0x55, 1, "16", " /0");
  EXPECT_EQ(machine.beep_count(), 2u);
}

// The peek reads the BIOS tick count at 0000:046C.
TEST_F(KeyLoop, PeekReadsTheSegmentOffsetInTheCurrentWord) {
  struct ClockHost : test_support::ScriptedHost {
    std::uint32_t clock_ticks() override { return 0x0012ABCD; }
  } clock;
  machine.set_host(&clock);
  set_registers(0x0000046C, 0, 0);
  clock.add_key(ctrl_f2);
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(0x0000046C, 0, 0x0012ABCD, 1, "16", "PEK");
}

TEST_F(KeyLoop, CaptureShowsItsPromptAndDiscardsTypeAhead) {
  std::vector<std::string> prompt_lines;
  std::vector<pc::Machine::Cursor> cursors;
  host.on_wait = [&](pc::Machine& m) {
    prompt_lines.push_back(test_support::screen_text(m, 11, 39, 24));
    cursors.push_back(m.cursor());
  };
  host.add_key(enter);  // one pass first, so that the cursor is hidden
  host.add_group({ctrl_f1, 0x2D78});
  host.add_key(key_a);
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(0, 0x1E61, 0, 2, "16", "SCD");  // into word 2, not toggled

  ASSERT_EQ(prompt_lines.size(), 4u);  // before Return, Ctrl-F1, a, and at the end
  EXPECT_EQ(prompt_lines[2], "Hit any key combination:");
  EXPECT_EQ(panel_attr(11, 5), 0x06);  // wiped by the redraw
  EXPECT_FALSE(cursors[2].visible);
  EXPECT_EQ(prompt_lines[3], std::string(24, ' '));
}

TEST_F(KeyLoop, CapturePromptIsLightRed) {
  host.add_key(ctrl_f1);
  try {
    ui::key_loop();
  } catch (const pc::InputEnded&) {
  }
  // Input ended while capture waited: the prompt is still there.
  EXPECT_EQ(panel_text(11, 5, 24), "Hit any key combination:");
  for (int col = 5; col < 29; ++col) EXPECT_EQ(panel_attr(11, col), 0x0C) << col;
}

// --- the entry rules --------------------------------------------------------

struct RuleCase {
  const char* name;
  int base_steps;  // F2 presses before the case: 0 base 16, 1 base 10, 2 base 8
  std::vector<std::uint16_t> keys;
  std::uint32_t r1, r2;
  int cur_word;
  std::string line;  // the prompt line just before the last key; "" when no entry opens
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class EntryRules : public KeyLoop, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(EntryRules, OpenEntryAndStoreIntoTheCurrentWord) {
  const RuleCase& c = GetParam();
  for (int i = 0; i < c.base_steps; ++i) core::cycle_base();
  std::vector<std::string> lines;
  host.on_wait = [&](pc::Machine& m) { lines.push_back(test_support::screen_text(m, 11, 39, 37)); };
  for (auto k : c.keys) host.add_key(k);
  EXPECT_EQ(run_key_loop(), 0);
  EXPECT_FALSE(host.keys_left());
  EXPECT_EQ(reg(1), c.r1);
  EXPECT_EQ(reg(2), c.r2);
  EXPECT_EQ(core::register_file.cur_word, c.cur_word);

  // One wait before each key and one at the end, when the panel has wiped the line.
  ASSERT_EQ(lines.size(), c.keys.size() + 1);
  std::string shown = c.line;
  shown.resize(37, ' ');
  EXPECT_EQ(lines[c.keys.size() - 1], shown);
  EXPECT_EQ(lines.back(), std::string(37, ' '));
}

const std::string nothing;

INSTANTIATE_TEST_SUITE_P(
    Rules, EntryRules,
    ::testing::Values(
        RuleCase{"hex_a_is_the_first_digit",
                 0,
                 {key_a, 0x3062, 0x2E43, enter},
                 0xABC,
                 0,
                 2,
                 "(HEX)Number:abC"},
        RuleCase{"hex_minus_opens_nothing", 0, {0x0C2D}, 0, 0, 1, nothing},
        RuleCase{"dec_minus_opens_signed_entry",
                 1,
                 {0x0C2D, '5', enter},
                 0xFFFFFFFB,
                 0,
                 2,
                 "(DEC)NUMBER:-5"},
        RuleCase{
            "dec_digit_opens_decimal_entry", 1, {'4', '2', '-', enter}, 42, 0, 2, "(DEC)NUMBER:42"},
        RuleCase{"dec_letter_opens_nothing", 1, {key_a}, 0, 0, 1, nothing},
        RuleCase{
            "oct_digit_opens_octal_entry", 2, {'1', '7', '8', enter}, 15, 0, 2, "(OCT)Number:17"},
        RuleCase{"oct_8_opens_nothing", 2, {'8'}, 0, 0, 1, nothing},
        RuleCase{"oct_9_opens_nothing", 2, {'9'}, 0, 0, 1, nothing},
        RuleCase{"percent_opens_binary_with_nothing_typed",
                 0,
                 {0x0625, '1', '0', enter},
                 2,
                 0,
                 2,
                 "BIN:10"},
        RuleCase{"percent_in_base_8", 2, {0x0625, '1', enter}, 1, 0, 2, "BIN:1"},
        // Characters 80h-FFh never open entry, though entry reads B1h as 1.
        RuleCase{"upper_half_opens_nothing", 0, {0x00B1}, 0, 0, 1, nothing},
        // The keypad's keys give the same characters with other scan codes.
        RuleCase{"keypad_digit_opens_entry", 0, {0x4F31, enter}, 1, 0, 2, "(HEX)Number:1"},
        RuleCase{
            "keypad_minus_in_base_10", 1, {0x4A2D, '7', enter}, 0xFFFFFFF9, 0, 2, "(DEC)NUMBER:-7"},
        RuleCase{"second_number_goes_into_word_2",
                 0,
                 {'1', enter, '2', enter},
                 1,
                 2,
                 1,
                 "(HEX)Number:2"},
        RuleCase{"number_after_return_goes_into_word_2",
                 0,
                 {enter, '9', enter},
                 0,
                 9,
                 1,
                 "(HEX)Number:9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed together with the key that opens entry are typed into it.
TEST_F(KeyLoop, TypeAheadAfterAnEntryKeyIsTypedIntoTheEntry) {
  host.add_group({'1', '2', enter, f3});
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(0x12, 0, 0, 2, "16", "   ");
}

// The percent sign and what was typed with it are discarded before binary entry.
TEST_F(KeyLoop, BinaryEntryStartsAfterDiscardingTypeAhead) {
  host.add_group({0x0625, '1', '1'});
  host.add_keys({'0', enter});
  EXPECT_EQ(run_key_loop(), 0);
  expect_state(0, 0, 0, 2, "16", "   ");
  EXPECT_EQ(core::radix_strings[1].bin_text, std::string(32, '0'));
}

// Visible on the prompt line during entry, hidden between keystrokes.
TEST_F(KeyLoop, CursorShapesDuringAndAfterEntry) {
  std::vector<pc::Machine::Cursor> cursors;
  host.on_wait = [&](pc::Machine& m) { cursors.push_back(m.cursor()); };
  host.add_keys({'5', enter});
  EXPECT_EQ(run_key_loop(), 0);
  ASSERT_EQ(cursors.size(), 3u);
  const pc::Machine::Cursor& entry = cursors[1];
  EXPECT_TRUE(entry.visible);
  EXPECT_EQ(entry.start, 0);
  EXPECT_EQ(entry.end, 13);
  EXPECT_EQ(entry.row, 11);
  EXPECT_EQ(entry.col, 34 + 5 + 12 + 1);  // after the prompt and the 5
  const pc::Machine::Cursor& after = cursors[2];
  EXPECT_FALSE(after.visible);
  EXPECT_EQ(after.start, 44);
  EXPECT_EQ(after.end, 13);
}

// Every pass puts the cursor at the start of the prompt line, entry or not.
TEST_F(KeyLoop, EveryPassPlacesTheCursorOnThePromptLine) {
  host.add_key(f3);
  EXPECT_EQ(run_key_loop(), 0);
  EXPECT_EQ(machine.cursor().row, 11);
  EXPECT_EQ(machine.cursor().col, 39);
}

TEST_F(KeyLoop, HighlightMovesToWordTwoAfterReturn) {
  host.add_key(enter);
  EXPECT_EQ(run_key_loop(), 0);
  EXPECT_EQ(panel_attr(1, 1), 0x0E);
  EXPECT_EQ(panel_attr(2, 1), 0x0F);
  EXPECT_EQ(panel_attr(5, 1), 0x06);
  EXPECT_EQ(panel_attr(6, 1), 0x07);
}

}  // namespace
