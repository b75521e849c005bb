/*
 * Checks that session_script writes a list of key codes as a key script, and that parsing that
 * script gives the same codes back. Some tests compare the text itself; others send it through
 * parse_key_script and compare the keys. An optional list of flags tells which keys came together,
 * and the step sizes show whether that grouping survives.
 */
#include "host/key_notation/session_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"
#include "pc/keyboard_codes.h"

namespace {

// Joins the keys of all steps into one list, so group boundaries are lost here. If the text does
// not parse, the test fails and the list is empty, as nothing of a faulty script is kept.
std::vector<std::uint16_t> keys_of(const std::string& script_text) {
  host::KeyScript script;
  EXPECT_FALSE(host::parse_key_script(script_text, script).has_value()) << script_text;
  std::vector<std::uint16_t> keys;
  host::KeyScript::Cursor cursor;
  while (const auto step = script.next_step(cursor)) script.append_keys(*step, keys);
  return keys;
}

TEST(SessionScript, CharactersInQuotesAndOtherKeysByName) {
  using pc::key::of_char;
  // Neighbouring characters share one quoted text, and a key written by name ends it: hence "12",
  // then Enter, F3 and S-F3, then "%a".
  const std::vector<std::uint16_t> keys = {of_char('1'),
                                           of_char('2'),
                                           pc::key::enter,
                                           pc::key::f(3),
                                           pc::key::function(3, pc::key::Modifier::shift),
                                           of_char('%'),
                                           of_char('a')};
  EXPECT_EQ(host::session_script(keys), R"("12" Enter F3 S-F3 "%a")");
  EXPECT_EQ(host::session_script({}), "");
}

// Whatever was typed, the script types it again: quotes, backslashes, the
// characters the notation uses, keys without a name.
TEST(SessionScript, TheScriptTypesTheSameKeys) {
  using pc::key::of_char;
  // The codes are compared whole. 4A2Dh and 4737h have '-' and '7' in their low bytes, and written
  // as those characters they would lose their high bytes; 1117h has a control character there.
  const std::vector<std::uint16_t> keys = {of_char('"'),
                                           of_char('\\'),
                                           of_char('#'),
                                           of_char('['),
                                           of_char(']'),
                                           of_char(' '),
                                           0x4A2D /* the keypad's minus */,
                                           0x4737,
                                           pc::key::escape,
                                           of_char('x'),
                                           0x1117};
  EXPECT_EQ(keys_of(host::session_script(keys)), keys);
}

// Keys that came together are a bracket group again, quoted runs inside it.
TEST(SessionScript, KeysThatCameTogetherAreAGroup) {
  using pc::key::of_char;
  const std::uint16_t f5 = pc::key::f(5);
  const std::vector<std::uint16_t> keys = {of_char('1'), f5,           f5,           f5,
                                           of_char('2'), of_char('3'), of_char('4'), pc::key::enter,
                                           pc::key::f(3)};
  // True means the key came with the one before it, so the first key of a group is false: Enter is
  // true and draws the "4" out of the run "23" into its group.
  const std::vector<bool> together = {false, false, true, true, false, false, false, true, false};
  const std::string text = host::session_script(keys, together);
  EXPECT_EQ(text, R"("1" [F5 F5 F5] "23" ["4" Enter] F3)");
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script(text, script).has_value());
  std::vector<std::uint32_t> steps;
  host::KeyScript::Cursor cursor;
  while (const auto step = script.next_step(cursor)) steps.push_back(step->count);
  // Quoted text outside brackets is one step a character, so "23" gives two steps of one key.
  EXPECT_EQ(steps, (std::vector<std::uint32_t>{1, 3, 1, 1, 2, 1}));
  EXPECT_EQ(keys_of(text), keys);
}

}  // namespace
