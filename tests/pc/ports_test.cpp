#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace {

struct SpeakerHost : pc::Host {
  std::vector<double> tones;
  bool wait_for_input(pc::Machine&) override { return false; }
  void speaker_started(pc::Machine&, double hz) override { tones.push_back(hz); }
};

TEST(Ports, CrtStatusShowsARetraceWithinAFewReads) {
  pc::Machine m;
  // Wait for the end of a retrace, then for the start of the next one.
  int reads = 0;
  while ((m.in_byte(0x3DA) & 1) && reads < 10) ++reads;
  while (!(m.in_byte(0x3DA) & 1) && reads < 10) ++reads;
  EXPECT_LT(reads, 10);
  EXPECT_EQ(m.crt_status_reads(), static_cast<std::uint64_t>(reads + 2));
}

// A polling loop answered at once reads what the same loop of single reads
// would: as many reads, ending on the same value, from any point of the
// beam's sequence. Bit 3 (vertical retrace) follows bit 0.
TEST(Ports, APollingLoopReadsAsSingleReadsWould) {
  const struct {
    std::uint8_t mask, want;
  } loops[] = {{0x01, 0x00}, {0x01, 0x01}, {0x08, 0x08}, {0x08, 0x00}, {0x09, 0x09}};
  for (const auto& loop : loops) {
    for (int before = 0; before < 4; ++before) {
      SCOPED_TRACE(testing::Message() << "mask " << int{loop.mask} << " want " << int{loop.want}
                                      << " after " << before << " reads");
      pc::Machine single, polled;
      for (int i = 0; i < before; ++i) {
        single.in_byte(0x3DA);
        polled.in_byte(0x3DA);
      }
      std::uint8_t value = 0;
      do {
        value = single.in_byte(0x3DA);
      } while ((value & loop.mask) != loop.want);
      EXPECT_EQ(polled.poll_until(0x3DA, loop.mask, loop.want), value);
      EXPECT_EQ(polled.crt_status_reads(), single.crt_status_reads());
      EXPECT_EQ(polled.in_byte(0x3DA), single.in_byte(0x3DA));
    }
  }
  // A loop that no phase ends stops after one read; another port's value
  // is read once.
  pc::Machine m;
  EXPECT_EQ(m.poll_until(0x3DA, 0x02, 0x02), 0x09);
  EXPECT_EQ(m.crt_status_reads(), 1u);
  EXPECT_EQ(m.poll_until(0x300, 0xFF, 0x00), 0xFF);
}

TEST(Ports, SpeakerGateStartsAToneAtTheProgrammedPitch) {
  SpeakerHost host;
  pc::Machine m(pc::Adapter::color, &host);
  m.out_byte(0x61, 0xB0);  // bits 2-7 keep what is written
  EXPECT_EQ(m.in_byte(0x61), 0xB0);
  m.out_byte(0x43, 0xB6);
  m.out_byte(0x42, 0x8E);
  m.out_byte(0x42, 0x01);
  EXPECT_EQ(m.timer_divisor(), 398);
  m.out_byte(0x61, 0xB1);  // one bit alone sounds nothing
  EXPECT_EQ(m.beep_count(), 0u);
  m.out_byte(0x61, m.in_byte(0x61) | 3);
  EXPECT_EQ(m.beep_count(), 1u);
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_NEAR(host.tones[0], 1193182.0 / 398, 0.01);
  m.out_byte(0x61, m.in_byte(0x61) | 3);  // still sounding: no new tone
  EXPECT_EQ(m.beep_count(), 1u);
  m.out_byte(0x61, m.in_byte(0x61) & 0xFC);
  EXPECT_EQ(m.in_byte(0x61), 0xB0);
  m.out_byte(0x61, 0xB3);
  EXPECT_EQ(m.beep_count(), 2u);
}

TEST(Ports, InterruptFlag) {
  pc::Machine m;
  EXPECT_TRUE(m.interrupts_enabled());
  m.disable_interrupts();
  EXPECT_FALSE(m.interrupts_enabled());
  m.enable_interrupts();
  EXPECT_TRUE(m.interrupts_enabled());
}

}  // namespace
