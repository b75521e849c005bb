// The pace of frames while keys keep coming: their bytes paid off at the
// rate of a poor link, the first of a burst at once.
#include <gtest/gtest.h>

#include "host/terminal/link_pace.h"

namespace {

using host::LinkPace;

constexpr double rate = LinkPace::rate_bytes_per_s, allowance = LinkPace::allowance_bytes;

TEST(LinkPace, TheFirstBytesOfABurstGoAtOnce) {
  LinkPace pace;
  double now = 1000;
  int frames = 0;
  while (pace.allows(now)) {
    pace.sent(now, 100);
    ++frames;
  }
  EXPECT_EQ(frames, static_cast<int>(allowance / 100) + 1);
}

// Frames as fast as they are allowed send the link's rate and no more, in
// a burst of any length, whatever their size.
TEST(LinkPace, ABurstSendsNoFasterThanTheRate) {
  for (const std::size_t frame : {20u, 150u, 3764u}) {
    LinkPace pace;
    double now = 0, sent = 0;
    while (now < 10000) {
      if (pace.allows(now)) {
        pace.sent(now, frame);
        sent += static_cast<double>(frame);
      } else {
        EXPECT_GT(pace.ready_ms(), now);
        now = pace.ready_ms();
      }
    }
    EXPECT_LE(sent, allowance + static_cast<double>(frame) + rate * 10)
        << frame << " bytes a frame";
    EXPECT_GE(sent, rate * 10 - static_cast<double>(frame)) << frame << " bytes a frame";
  }
}

TEST(LinkPace, TheDebtIsPaidOffWhileNothingIsSent) {
  LinkPace pace;
  pace.sent(0, 5000);
  EXPECT_FALSE(pace.allows(0));
  EXPECT_DOUBLE_EQ(pace.ready_ms(), (5000 - allowance) / rate * 1000);
  EXPECT_FALSE(pace.allows(pace.ready_ms() - 1));
  EXPECT_TRUE(pace.allows(pace.ready_ms()));
  pace.sent(60000, 100);  // long after: the old debt is gone
  EXPECT_TRUE(pace.allows(60000));
  EXPECT_LE(pace.ready_ms(), 60000);
}

}  // namespace
