#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "support/scripted_host.h"

namespace {

using pc::RegisterBlock;

struct Poll {
  bool pending;
  std::uint16_t key;
};

Poll poll(pc::Machine& m) {
  RegisterBlock r;
  r.set_ah(0x01);
  m.software_interrupt(0x16, r);
  return {!r.zero, r.ax};
}

std::uint16_t read(pc::Machine& m) {
  RegisterBlock r;
  r.set_ah(0x00);
  m.software_interrupt(0x16, r);
  return r.ax;
}

TEST(BiosKeyboard, StatusLooksAndReadTakes) {
  pc::Machine m;
  m.push_key(0x3B00);
  m.push_key(0x1E61);
  for (int i = 0; i < 3; ++i) {
    const Poll p = poll(m);
    EXPECT_TRUE(p.pending);
    EXPECT_EQ(p.key, 0x3B00);
  }
  EXPECT_EQ(m.pending_keys(), 2);
  EXPECT_EQ(read(m), 0x3B00);
  EXPECT_EQ(read(m), 0x1E61);
  EXPECT_FALSE(poll(m).pending);
}

TEST(BiosKeyboard, AZeroKeystrokeIsARealKeystroke) {
  pc::Machine m;
  m.push_key(0x0000);
  const Poll p = poll(m);
  EXPECT_TRUE(p.pending);
  EXPECT_EQ(p.key, 0x0000);
  EXPECT_EQ(read(m), 0x0000);
  EXPECT_EQ(m.pending_keys(), 0);
}

// Functions 00h and 01h never report what only the enhanced keyboard gives
// (F11 8500h, Alt-Tab A500h, Alt-Esc marked 01F0h): the status call takes
// such keystrokes out of the buffer as it looks, the read goes past them.
TEST(BiosKeyboard, EnhancedOnlyKeystrokesAreDiscarded) {
  pc::Machine m;
  for (std::uint16_t k : {0x8500, 0xA500, 0x01F0, 0x3B00, 0x8C00}) m.push_key(k);
  const Poll p = poll(m);
  EXPECT_TRUE(p.pending);
  EXPECT_EQ(p.key, 0x3B00);
  EXPECT_EQ(m.pending_keys(), 2);
  EXPECT_EQ(read(m), 0x3B00);
  EXPECT_FALSE(poll(m).pending);
  EXPECT_EQ(m.pending_keys(), 0);

  // A character F0h typed with Alt and the keypad has no scan code: it counts.
  m.push_key(0x00F0);
  EXPECT_EQ(read(m), 0x00F0);
}

TEST(BiosKeyboard, BufferHoldsFifteenAndDropsTheSixteenth) {
  pc::Machine m;
  for (int round = 0; round < 3; ++round) {  // the ring wraps around
    for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(m.push_key(k));
    EXPECT_FALSE(m.push_key(0x99));
    EXPECT_EQ(m.pending_keys(), 15);
    for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(read(m), k);
    EXPECT_EQ(m.read_word(pc::bda::segment, pc::bda::kbd_head),
              m.read_word(pc::bda::segment, pc::bda::kbd_tail));
  }
}

// A keystroke that finds the buffer full is dropped with a beep, as a PC
// BIOS sounds it: each dropped key counts, the program's timer is untouched.
TEST(BiosKeyboard, AFullBufferBeepsForEachKeyDropped) {
  test_support::ScriptedHost host;
  pc::Machine m(pc::Adapter::color, &host);
  for (std::uint16_t k = 1; k <= 15; ++k) ASSERT_TRUE(m.push_key(k));
  EXPECT_EQ(m.beep_count(), 0u);
  EXPECT_FALSE(m.push_key(0x99));
  EXPECT_FALSE(m.push_key(0x98));
  EXPECT_EQ(m.beep_count(), 2u);
  ASSERT_EQ(host.tones().size(), 2u);
  EXPECT_NEAR(host.tones()[0], 896.0, 1.0);
  EXPECT_EQ(m.timer_divisor(), 0);
  EXPECT_EQ(read(m), 1);
}

// Keys that arrive together: those that find the buffer full are dropped
// with one beep for them all; the ones that fit go in, in order.
TEST(BiosKeyboard, ABurstThatOverflowsBeepsOnce) {
  test_support::ScriptedHost host;
  pc::Machine m(pc::Adapter::color, &host);
  std::vector<std::uint16_t> burst;
  for (std::uint16_t k = 1; k <= 17; ++k) burst.push_back(k);
  EXPECT_EQ(m.push_keys(burst), 2u);
  EXPECT_EQ(m.beep_count(), 1u);
  EXPECT_EQ(host.tones().size(), 1u);
  EXPECT_EQ(m.push_keys(std::vector<std::uint16_t>{0x99}), 1u);
  EXPECT_EQ(m.beep_count(), 2u);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(read(m), k);
  EXPECT_EQ(m.push_keys(std::vector<std::uint16_t>{7, 8}), 0u);
  EXPECT_EQ(m.beep_count(), 2u);
}

// Every call of the service first lets the host put in what has arrived,
// as the keyboard interrupt would have by then; a flush then discards it.
struct ArrivingHost : test_support::ScriptedHost {
  std::vector<std::uint16_t> arriving;
  int polls = 0;
  void keyboard_polled(pc::Machine& machine) override {
    ++polls;
    for (std::uint16_t k : arriving) machine.push_key(k);
    arriving.clear();
  }
};

TEST(BiosKeyboard, EveryCallLetsTheHostPutInWhatHasArrived) {
  ArrivingHost host;
  pc::Machine m(pc::Adapter::color, &host);
  host.arriving = {0x3B00, 0x2D78};
  const Poll first = poll(m);  // no wait: the keys were there by the call
  EXPECT_TRUE(first.pending);
  EXPECT_EQ(first.key, 0x3B00);
  EXPECT_EQ(host.waits(), 0);
  EXPECT_EQ(read(m), 0x3B00);
  host.arriving = {0x1579};
  EXPECT_EQ(read(m), 0x2D78);
  EXPECT_EQ(read(m), 0x1579);
  EXPECT_EQ(host.polls, 4);
  EXPECT_EQ(host.waits(), 0);
}

TEST(BiosKeyboard, HeadAndTailLiveInTheDataArea) {
  pc::Machine m;
  EXPECT_EQ(m.read_word(0x40, 0x1A), 0x1E);
  EXPECT_EQ(m.read_word(0x40, 0x1C), 0x1E);
  m.push_key(0x1C0D);
  EXPECT_EQ(m.read_word(0x40, 0x1E), 0x1C0D);
  EXPECT_EQ(m.read_word(0x40, 0x1C), 0x20);
  read(m);
  EXPECT_EQ(m.read_word(0x40, 0x1A), 0x20);
}

// The host delivers only when the program waits: a read with nothing
// pending, or a second empty poll in a row; never to the empty poll that
// ends a flush.
TEST(BiosKeyboard, HostDeliversOnlyAtWaits) {
  test_support::ScriptedHost host;
  host.add_keys({0x3B00, 0x3C00, 0x3D00});
  pc::Machine m(pc::Adapter::color, &host);

  EXPECT_FALSE(poll(m).pending);  // first empty poll: no wait yet
  EXPECT_EQ(host.waits(), 0);
  EXPECT_EQ(poll(m).key, 0x3B00);  // second: a wait
  EXPECT_EQ(host.waits(), 1);

  // A flush: the poll that finds the buffer empty ends it, no delivery.
  read(m);
  EXPECT_FALSE(poll(m).pending);
  EXPECT_EQ(host.waits(), 1);

  EXPECT_EQ(read(m), 0x3C00);  // a read with nothing pending waits
  EXPECT_EQ(host.waits(), 2);
  EXPECT_EQ(read(m), 0x3D00);
}

TEST(BiosKeyboard, EndOfInputUnwindsEachWait) {
  test_support::ScriptedHost host;
  pc::Machine m(pc::Adapter::color, &host);
  EXPECT_THROW(read(m), pc::InputEnded);
  EXPECT_TRUE(m.input_ended());
  // After the end, a single poll (as a flush makes) still answers...
  EXPECT_FALSE(poll(m).pending);
  // ...while a wait keeps unwinding.
  EXPECT_THROW(poll(m), pc::InputEnded);
  EXPECT_THROW(read(m), pc::InputEnded);
  EXPECT_EQ(host.waits(), 1);
}

TEST(BiosKeyboard, RunProgramEndsNormallyWhenInputEnds) {
  test_support::ScriptedHost host;
  pc::Machine m(pc::Adapter::color, &host);
  const int status = m.run_program([&] {
    read(m);
    return 7;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(m.exited());
}

struct ClockHost : test_support::ScriptedHost {
  std::uint32_t ticks = 0x0012ABCD;
  std::uint32_t clock_ticks() override { return ticks; }
};

TEST(BiosKeyboard, TimerTicksFollowTheHostsClockAtEachWait) {
  ClockHost host;
  host.add_key(0x1C0D);
  pc::Machine m(pc::Adapter::color, &host);
  EXPECT_EQ(m.read_word(0x0000, 0x046C), 0xABCD);
  EXPECT_EQ(m.read_word(0x0000, 0x046E), 0x0012);
  host.ticks = 0x00010002;
  read(m);
  EXPECT_EQ(m.read_word(0x0040, 0x006C), 0x0002);
  EXPECT_EQ(m.read_word(0x0040, 0x006E), 0x0001);

  pc::Machine headless;  // no host: the clock stands at 0
  EXPECT_EQ(headless.read_word(0x0040, 0x006C), 0);
}

}  // namespace
