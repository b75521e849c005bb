/*
 * Checks the text that session_script makes from a list of keystroke codes. One test fixes the
 * exact notation; the other parses the text with the headless host's script parser and expects the
 * same codes back.
 */
#include "host/web/session_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/key_script.h"
#include "host/headless/key_script_parser.h"
#include "pc/keyboard_codes.h"

namespace {

// Flattens the script's steps into one list, so the order of keys is compared but not their
// grouping.
std::vector<std::uint16_t> keys_of(const std::string& script_text) {
  host::KeyScript script;
  // The parser returns a value only on failure; the text is printed then.
  EXPECT_FALSE(host::parse_key_script(script_text, script).has_value()) << script_text;
  std::vector<std::uint16_t> keys;
  host::KeyScript::Cursor cursor;
  while (const auto step = script.next_step(cursor)) {
    script.for_each_key(*step, [&keys](std::uint16_t key) { keys.push_back(key); });
  }
  return keys;
}

TEST(SessionScript, CharactersInQuotesAndOtherKeysByName) {
  using pc::key::of_char;
  // Neighbouring characters share one pair of quotes, and a named key ends the run: 1 and 2 become
  // "12" before Enter.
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
  // 4A2Dh and 4737h carry the characters - and 7 in their low bytes but keypad scan codes in the
  // high ones, so writing them as plain characters could lose the difference.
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

}  // namespace
