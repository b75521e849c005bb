/*
 * Checks how keystrokes typed after Esc turn into function keys, and when held keys are released
 * as themselves. The first part feeds timed keys to a FunctionKeyFallback, expiring it before each
 * key, and compares the collected output with a table. The second part sends the same timed
 * characters through the terminal decoder and through the fallback alone, then compares both
 * results as key names. Time is always passed in as a number or time point, so no test waits on a
 * real clock.
 */
#include "host/core/function_key_fallback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"
#include "pc/keyboard_codes.h"
#include "support/terminal_keys.h"

namespace {

using pc::key::Modifier;
using pc::key::of_char;

// Times are milliseconds counted from the start of the case, not from the key before.
struct Typed {
  std::uint16_t key;
  double at_ms;
};

struct FallbackCase {
  // The name becomes part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::vector<Typed> typed;
  std::vector<std::uint16_t> expected;  // after the last key, and after a long pause
};

// GoogleTest prints a failing parameter with this operator; without it the struct would be shown
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const FallbackCase& c) {
  return out << c.name;
}

class Fallback : public testing::TestWithParam<FallbackCase> {};

// Plays one row of the table the way a caller with a timer would, then lets the last deadline pass
// so that keys still held come out too.
TEST_P(Fallback, GivesTheseKeystrokes) {
  host::FunctionKeyFallback fallback;
  std::vector<std::uint16_t> out;
  double last = 0;
  for (const Typed& t : GetParam().typed) {
    // Expiring first releases keys whose time ran out before this one arrived. In DigitTooLate the
    // Esc comes out here, and the 2 is then fed as a plain digit.
    for (auto k : fallback.expire(t.at_ms)) out.push_back(k);
    for (auto k : fallback.feed(t.key, t.at_ms)) out.push_back(k);
    last = t.at_ms;
  }
  // A deadline is left only when the last key is still being held, as in
  // EscAloneIsEscOnItsDeadline. It counts from that last key, not from the Esc: for Esc at 0 and c
  // at 100 it is 100 plus the window.
  if (const auto deadline = fallback.deadline()) {
    EXPECT_DOUBLE_EQ(*deadline, last + host::FunctionKeyFallback::window_ms);
    // One millisecond early nothing may come out; on the deadline itself the keys must.
    EXPECT_TRUE(fallback.expire(*deadline - 1).empty());
    for (auto k : fallback.expire(*deadline)) out.push_back(k);
  }
  // A single expire has to empty the fallback, even when it holds both an Esc and a letter.
  EXPECT_FALSE(fallback.deadline());
  EXPECT_EQ(out, GetParam().expected);
}

const std::uint16_t esc = pc::key::escape;
const std::uint16_t f1 = pc::key::f(1);
// One millisecond past the window, to be added to the time of the key before: LettersDigitTooLate
// types its digit at 100 + late because the letter at 100 began a new window.
constexpr double late = host::FunctionKeyFallback::window_ms + 1;

// The expected lists show what each key does to a held Esc: a digit completes a function key, s, c
// or a waits for a digit, and another key releases everything in typing order. A second Esc
// releases what was held and is itself held, so Esc Esc 5 gives Esc and F5.
INSTANTIATE_TEST_SUITE_P(
    Keys, Fallback,
    testing::Values(
        FallbackCase{
            "PlainKeysPass", {{of_char('1'), 0}, {of_char('s'), 10}}, {of_char('1'), of_char('s')}},
        FallbackCase{"EscDigitIsTheFunctionKeyAlone", {{esc, 0}, {of_char('1'), 300}}, {f1}},
        FallbackCase{"EscZeroIsF10", {{esc, 0}, {of_char('0'), 10}}, {pc::key::f(10)}},
        // A keystroke counts as the character it types, as in the terminal,
        // where the keypad types digits.
        FallbackCase{"EscKeypadDigitWithNumLock",
                     {{esc, 0}, {*pc::key::labelled("Keypad 3").shift, 10}},
                     {pc::key::f(3)}},
        FallbackCase{"EscAloneIsEscOnItsDeadline", {{esc, 0}}, {esc}},
        FallbackCase{"DigitTooLate", {{esc, 0}, {of_char('2'), late}}, {esc, of_char('2')}},
        FallbackCase{"OnlyTheFirstDigit",
                     {{esc, 0}, {of_char('2'), 10}, {of_char('3'), 20}},
                     {pc::key::f(2), of_char('3')}},
        FallbackCase{"EscShiftDigit",
                     {{esc, 0}, {of_char('s'), 100}, {of_char('1'), 1400}},
                     {pc::key::shift_f(1)}},
        FallbackCase{"EscCtrlDigitUpperCase",
                     {{esc, 0}, {of_char('C'), 100}, {of_char('4'), 200}},
                     {pc::key::ctrl_f(4)}},
        FallbackCase{
            "EscAltDigit", {{esc, 0}, {of_char('a'), 1}, {of_char('4'), 2}}, {pc::key::alt_f(4)}},
        FallbackCase{"LetterWithoutDigitIsTyped",
                     {{esc, 0}, {of_char('a'), 100}, {of_char('x'), 200}},
                     {esc, of_char('a'), of_char('x')}},
        FallbackCase{"EscAndLetterAloneOnTheirDeadline",
                     {{esc, 0}, {of_char('c'), 100}},
                     {esc, of_char('c')}},
        FallbackCase{"LettersDigitTooLate",
                     {{esc, 0}, {of_char('a'), 100}, {of_char('1'), 100 + late}},
                     {esc, of_char('a'), of_char('1')}},
        FallbackCase{"OtherKeyEndsTheFallback",
                     {{esc, 0}, {of_char('x'), 10}, {of_char('1'), 20}},
                     {esc, of_char('x'), of_char('1')}},
        FallbackCase{
            "EscEscDigit", {{esc, 0}, {esc, 10}, {of_char('5'), 20}}, {esc, pc::key::f(5)}},
        FallbackCase{"LetterThenEscStartsAgain",
                     {{esc, 0}, {of_char('s'), 10}, {esc, 20}, {of_char('5'), 30}},
                     {esc, of_char('s'), pc::key::f(5)}}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

// One rule for both front ends: the same keys typed at the same moments
// give the PC the same keystrokes, whether they come as a terminal's bytes
// or as the page's keystrokes.
struct Timed {
  const char* what;
  std::vector<std::pair<int, char>> typed;  // ms after the first key, the key's character
  std::string keys;
};

// Joins the names with single spaces, so that F1 and the digit 2 read "F1 2" and a failure shows
// readable keys. An empty list gives an empty string.
std::string names(const std::vector<std::uint16_t>& keys) {
  std::string out;
  for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
  return out;
}

std::vector<std::uint16_t> in_the_terminal(const Timed& c) {
  using Clock = test_support::TerminalKeys::Clock;
  // An arbitrary fixed start; only the distances from it matter.
  const Clock::time_point t0{std::chrono::seconds(1000)};
  test_support::TerminalKeys decoder(host::TerminalFamily::standard);
  std::vector<std::uint16_t> out;
  const auto add = [&](const std::vector<std::uint16_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
  };
  for (const auto& [ms, ch] : c.typed) {
    const Clock::time_point at = t0 + std::chrono::milliseconds(ms);
    // Deadlines up to and including the moment of the next byte are resolved first, each at its
    // own time. The loop asks again because resolving one may leave another.
    while (auto deadline = decoder.deadline()) {
      if (*deadline > at) break;
      add(decoder.resolve(*deadline));
    }
    // Each character goes in as a feed of its own, so an Esc never shares one with the byte after
    // it.
    add(decoder.feed(std::string(1, ch), at));
  }
  while (auto deadline = decoder.deadline()) add(decoder.resolve(*deadline));
  return out;
}

// Unlike the table test, this does not call expire between keys, so feed itself must release what
// is overdue. For "a digit too late" the 1 comes exactly one window after the Esc and must still
// give "Esc 1".
std::vector<std::uint16_t> on_the_page(const Timed& c) {
  host::FunctionKeyFallback fallback;
  std::vector<std::uint16_t> out;
  const auto add = [&](const std::vector<std::uint16_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
  };
  for (const auto& [ms, ch] : c.typed) add(fallback.feed(of_char(ch), ms));
  if (auto deadline = fallback.deadline()) add(fallback.expire(*deadline));
  return out;
}

TEST(FallbackInBothFrontEnds, GivesTheSameKeystrokes) {
  // The cases are built from the window's real length, so they keep their meaning if it changes.
  // In "Esc s 1, slowly" each gap is 100 ms short of the window, though the whole takes twice
  // that.
  constexpr int window = static_cast<int>(host::fallback_window.count());
  const std::vector<Timed> cases = {
      {"Esc 1", {{0, '\x1B'}, {300, '1'}}, "F1"},
      {"Esc 0", {{0, '\x1B'}, {10, '0'}}, "F10"},
      {"a digit too late", {{0, '\x1B'}, {window, '1'}}, "Esc 1"},
      {"Esc s 1, slowly", {{0, '\x1B'}, {window - 100, 's'}, {2 * window - 200, '1'}}, "S-F1"},
      {"Esc C 4", {{0, '\x1B'}, {100, 'C'}, {200, '4'}}, "C-F4"},
      {"Esc a 0", {{0, '\x1B'}, {100, 'a'}, {200, '0'}}, "A-F10"},
      {"only the first digit", {{0, '\x1B'}, {10, '1'}, {20, '2'}}, "F1 2"},
      {"Esc alone", {{0, '\x1B'}}, "Esc"},
      {"Esc p, the screenshot key", {{0, '\x1B'}, {200, 'p'}}, host::key_name(pc::key::f(12))},
      {"Esc Esc 5", {{0, '\x1B'}, {10, '\x1B'}, {20, '5'}}, "Esc F5"},
      {"Esc Esc s 2", {{0, '\x1B'}, {10, '\x1B'}, {20, 's'}, {30, '2'}}, "Esc S-F2"},
      {"Esc Esc Esc 1", {{0, '\x1B'}, {10, '\x1B'}, {20, '\x1B'}, {30, '1'}}, "Esc Esc F1"},
      {"an Esc too late for the one before",
       {{0, '\x1B'}, {window + 10, '\x1B'}, {window + 20, '3'}},
       "Esc F3"},
  };
  for (const Timed& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(in_the_terminal(c)), c.keys);
    EXPECT_EQ(names(on_the_page(c)), c.keys);
  }
}

}  // namespace
