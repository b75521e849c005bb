/*
 * Gives parse_png_pattern a file name pattern and the number of snaps in a script, and checks that
 * it returns either a usable pattern or the exact reason for refusing it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/headless/pictures/snapshot_pictures.h"

namespace {

struct PatternCase {
  std::string pattern;
  int snaps;
  std::string name_of_snap_3;  // empty: refused
  std::string error;
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c) {
  return out << '"' << c.pattern << "\" with " << c.snaps << " snaps";
}

class PngPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PngPatternTest, NamesEachSnapOrSaysWhyNot) {
  const PatternCase& c = GetParam();
  const host::PngPatternResult result = host::parse_png_pattern(c.pattern, c.snaps);
  if (c.name_of_snap_3.empty()) {
    EXPECT_FALSE(result.pattern.has_value());
    EXPECT_EQ(result.error, c.error);
  } else {
    // The assertion ends the test before an absent pattern would be read. Picture 3 is asked for
    // even where the script has one snap, as only the formatting matters here.
    ASSERT_TRUE(result.pattern.has_value()) << result.error;
    EXPECT_EQ(result.pattern->name(3), c.name_of_snap_3);
  }
}

// %02d pads with a zero to 03, %3d pads with spaces to width 3, and %% gives one percent sign. A
// name without a number is accepted for one snap but refused for two.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PngPatternTest,
    ::testing::Values(
        PatternCase{"shot-%02d.png", 5, "shot-03.png", ""},
        PatternCase{"shot-%d.png", 1, "shot-3.png", ""}, PatternCase{"%3d.png", 2, "  3.png", ""},
        PatternCase{"100%%-%d.png", 2, "100%-3.png", ""},
        PatternCase{"shot.png", 1, "shot.png", ""},
        PatternCase{"shot.png", 2, "",
                    "the script takes 2 snaps: give the name a %d for their numbers"},
        PatternCase{"shot-%d.png", 0, "", "the script takes no snap"},
        PatternCase{"shot-%s.png", 1, "", "a % must start %d, %0Nd or %Nd (N up to 9) or be %%"},
        PatternCase{"shot-%.png", 1, "", "a % must start %d, %0Nd or %Nd (N up to 9) or be %%"},
        PatternCase{"shot-%", 1, "", "a % must start %d, %0Nd or %Nd (N up to 9) or be %%"},
        PatternCase{"%-5d", 1, "", "a % must start %d, %0Nd or %Nd (N up to 9) or be %%"},
        PatternCase{"%0100d", 1, "", "a % must start %d, %0Nd or %Nd (N up to 9) or be %%"},
        PatternCase{"%d-%d.png", 2, "", "only one %d may number the pictures"},
        PatternCase{"", 1, "", "names no file"}));

}  // namespace
