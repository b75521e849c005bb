/*
 * Checks the fallback that lets Esc followed by a digit stand for a function key, with s, c or a
 * between them for Shift, Ctrl or Alt. Each case is a list of keys with their times, fed to a
 * fresh FunctionKeyFallback, and the keys that come out are collected in order. Keys held back
 * come out when the window since the last key has passed, so the test plays the clock's part by
 * calling expire() itself.
 */
#include "host/web/function_key_fallback.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/keyboard_codes.h"

namespace {

using pc::key::Modifier;
using pc::key::of_char;

struct Typed {
  std::uint16_t key;
  double at_ms;
};

struct FallbackCase {
  std::string name;
  std::vector<Typed> typed;
  std::vector<std::uint16_t> expected;  // after the last key, and after a long pause
};

std::ostream& operator<<(std::ostream& out, const FallbackCase& c) {
  return out << c.name;
}

class Fallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, GivesTheseKeystrokes) {
  host::FunctionKeyFallback fallback;
  std::vector<std::uint16_t> out;
  double last = 0;
  for (const Typed& t : GetParam().typed) {
    // Time runs out before the new key is fed, so a digit that comes too late finds the Esc
    // already given out: with Esc at 0 and 2 at late, the result is Esc and 2, not F2.
    for (auto k : fallback.expire(t.at_ms)) out.push_back(k);
    for (auto k : fallback.feed(t.key, t.at_ms)) out.push_back(k);
    last = t.at_ms;
  }
  if (const auto deadline = fallback.deadline()) {
    // The window starts again with the letter after Esc: Esc at 0 and c at 100 are held until 100
    // + window_ms. One millisecond earlier nothing may come out yet.
    EXPECT_DOUBLE_EQ(*deadline, last + host::FunctionKeyFallback::window_ms);
    EXPECT_TRUE(fallback.expire(*deadline - 1).empty());
    for (auto k : fallback.expire(*deadline)) out.push_back(k);
  }
  // Whether or not keys were held, nothing may be left waiting by now.
  EXPECT_FALSE(fallback.deadline());
  EXPECT_EQ(out, GetParam().expected);
}

const std::uint16_t esc = pc::key::escape;
const std::uint16_t f1 = pc::key::f(1);
constexpr double late = host::FunctionKeyFallback::window_ms + 1;

// A second Esc gives out what was held and starts afresh: Esc, s, Esc, 5 comes out as Esc, s, F5.
INSTANTIATE_TEST_SUITE_P(
    Keys, Fallback,
    testing::Values(
        FallbackCase{
            "PlainKeysPass", {{of_char('1'), 0}, {of_char('s'), 10}}, {of_char('1'), of_char('s')}},
        FallbackCase{"EscDigitIsTheFunctionKeyAlone", {{esc, 0}, {of_char('1'), 300}}, {f1}},
        FallbackCase{"EscZeroIsF10", {{esc, 0}, {of_char('0'), 10}}, {pc::key::f(10)}},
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

}  // namespace
