// What the program reports of its activity at each keyboard wait: the
// entry and its base, the capture prompt, the help pages, and what it did
// without a word (an ignored key, a digit past the limit, a clamp, a
// division by zero).
#include "ui/program_activity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

using ui::Doing;
using ui::ProgramActivity;
using ui_test::ProgramFixture;
namespace key = pc::key;

class ProgramActivityTest : public ProgramFixture {
 protected:
  // The activity at every wait of a run with these keys.
  std::vector<ProgramActivity> at_waits(std::vector<std::uint16_t> keys) {
    for (std::uint16_t k : keys) host.add_key(k);
    std::vector<ProgramActivity> seen;
    host.on_wait = [&seen](pc::Machine&) { seen.push_back(ui::program_activity()); };
    run_program();
    return seen;
  }
};

std::uint16_t ch(char c) {
  return key::of_char(c);
}

TEST_F(ProgramActivityTest, EntryIsReportedWithItsBaseAndWhatItIgnored) {
  const auto seen = at_waits({ch('7'), key::f(3), key::shift_f(1), ch('x'), key::enter});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].doing, Doing::calculating);
  EXPECT_EQ(seen[1].doing, Doing::entering);
  EXPECT_EQ(seen[1].entry_base, 16);
  EXPECT_EQ(seen[1].entry_limit, 8);
  EXPECT_EQ(seen[2].ignored_keys, 1u);
  EXPECT_EQ(seen[2].ignored_key, key::f(3));
  EXPECT_EQ(seen[3].ignored_key, key::shift_f(1));
  EXPECT_EQ(seen[4].ignored_keys, 3u);
  EXPECT_EQ(seen[5].doing, Doing::calculating);
}

TEST_F(ProgramActivityTest, DigitsPastTheLimitAndClampsAreCounted) {
  std::vector<std::uint16_t> keys = {key::f(2)};  // base 10
  for (char c : std::string("99999999999")) keys.push_back(ch(c));
  keys.push_back(key::enter);
  const auto seen = at_waits(keys);
  const ProgramActivity& last = seen.back();
  EXPECT_EQ(last.dropped_digits, 1u) << "ten digits fit, the eleventh is dropped";
  EXPECT_EQ(last.clamped, 1u);
  EXPECT_EQ(last.clamped_to, 0xFFFFFFFFu);
  EXPECT_EQ(seen[2].entry_base, 10);
}

TEST_F(ProgramActivityTest, CaptureHelpAndDivisionByZeroAreReported) {
  const auto seen =
      at_waits({key::ctrl_f(1), ch('a'), key::f(1), ch('x'), ch('y'), key::shift_f(9)});
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[1].doing, Doing::capturing);
  EXPECT_EQ(seen[3].doing, Doing::helping);
  EXPECT_EQ(seen[3].help_page, 1);
  EXPECT_EQ(seen[4].help_page, 2);
  EXPECT_EQ(seen[5].doing, Doing::calculating);
  EXPECT_EQ(seen[5].divisions_by_zero, 0u);
  EXPECT_EQ(seen[6].divisions_by_zero, 1u);
}

}  // namespace
