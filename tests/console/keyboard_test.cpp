/*
 * Checks the BIOS keyboard calls and the beep on a simulated PC. machine.push_key puts a keystroke
 * into the buffer at once, while host.add_key scripts one that arrives later, for a read that
 * waits or a loop that polls; host.waits() stays 0 as long as no call blocked. The beep runs on a
 * fixture of its own whose host samples the timer and port 61h as the tone starts, because beep()
 * changes the port again before it returns.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console_fixture.h"

namespace {

using console_test::ConsoleTest;

constexpr std::uint16_t key_f1 = console::key::f(1);
constexpr std::uint16_t key_a = console::key::of_char('a');
constexpr std::uint16_t key_return = console::key::enter;

using KeyboardTest = ConsoleTest;

TEST_F(KeyboardTest, LookingLeavesTheKeystrokeAndReadingTakesIt) {
  machine.push_key(key_f1);
  machine.push_key(key_a);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(console::key_ready(), 1);
    EXPECT_EQ(console::peek_key(), key_f1);
  }
  EXPECT_EQ(machine.pending_keys(), 2);
  EXPECT_EQ(console::read_key(), key_f1);
  EXPECT_EQ(console::peek_key(), key_a);
  EXPECT_EQ(console::read_key(), key_a);
  EXPECT_EQ(machine.pending_keys(), 0);
  EXPECT_EQ(host.waits(), 0);
}

TEST_F(KeyboardTest, AnEmptyBufferGivesZero) {
  EXPECT_EQ(console::peek_key(), 0);
  machine.push_key(key_a);
  EXPECT_EQ(console::key_ready(), 1);
  EXPECT_EQ(console::read_key(), key_a);
  EXPECT_EQ(console::key_ready(), 0);
  EXPECT_EQ(host.waits(), 0);
}

// peek_key cannot tell keystroke 0 from an empty buffer; key_ready can, so a caller that must know
// has to ask it.
TEST_F(KeyboardTest, KeystrokeZeroIsPendingThoughPeekGivesZero) {
  machine.push_key(0x0000);
  EXPECT_EQ(console::key_ready(), 1);
  EXPECT_EQ(console::peek_key(), 0);
  EXPECT_EQ(machine.pending_keys(), 1);
  EXPECT_EQ(console::read_key(), 0);
  EXPECT_EQ(machine.pending_keys(), 0);
}

TEST_F(KeyboardTest, FlushOnAnEmptyBufferNeverWaits) {
  // A read on the empty buffer would take this key from the script and count as a wait, so
  // flush_keys has to look before it reads.
  host.add_key(key_a);
  console::flush_keys();
  EXPECT_EQ(host.waits(), 0);
  EXPECT_TRUE(host.keys_left());
  EXPECT_EQ(machine.pending_keys(), 0);
}

TEST_F(KeyboardTest, FlushEmptiesAFullBuffer) {
  for (int i = 0; i < pc::Machine::keyboard_capacity; ++i) {
    ASSERT_TRUE(machine.push_key(static_cast<std::uint16_t>(key_f1 + (i << 8))));
  }
  ASSERT_FALSE(machine.push_key(key_a));
  host.add_key(key_return);
  console::flush_keys();
  EXPECT_EQ(machine.pending_keys(), 0);
  EXPECT_EQ(host.waits(), 0);
}

TEST_F(KeyboardTest, ReadKeyWaitsForAFreshKeystroke) {
  host.add_key(key_return);
  EXPECT_EQ(console::read_key(), key_return);
  EXPECT_EQ(host.waits(), 1);
  EXPECT_EQ(machine.pending_keys(), 0);
}

// The help page: discard type-ahead, then poll until a new key is pending and
// leave it for the key loop.
TEST_F(KeyboardTest, FlushThenPollLeavesTheFreshKeyPending) {
  machine.push_key(key_a);
  host.add_key(key_f1);
  console::flush_keys();
  // Polling is enough for the scripted key to arrive; it stays in the buffer, where peek_key finds
  // it after the loop.
  while (!console::key_ready()) {
  }
  EXPECT_EQ(machine.pending_keys(), 1);
  EXPECT_EQ(console::peek_key(), key_f1);
}

// Records what the speaker and the timer looked like when the tone started.
struct SpeakerProbe : test_support::ScriptedHost {
  void speaker_started(pc::Machine& m, double hz) override {
    ScriptedHost::speaker_started(m, hz);
    divisor_at_start = m.timer_divisor();
    port_b_at_start = m.in_byte(pc::port::system_control_b);
    interrupts_at_start = m.interrupts_enabled();
  }
  std::uint16_t divisor_at_start = 0;
  std::uint8_t port_b_at_start = 0;
  bool interrupts_at_start = false;
};

struct BeepCase {
  std::uint8_t port_b_before;
};
void PrintTo(const BeepCase& c, std::ostream* os) {
  *os << "port 61h before = " << std::hex << int{c.port_b_before};
}

class BeepTest : public ::testing::TestWithParam<BeepCase> {
 protected:
  BeepTest() : machine(pc::Adapter::color, &probe) {}
  // The Machine is given a pointer to probe and the attachment is bound to the Machine, so they
  // are declared in this order and destroyed in the reverse.
  SpeakerProbe probe;
  pc::Machine machine;
  console::MachineAttachment attached{machine};
};

TEST_P(BeepTest, SoundsAt398AndRestoresPortB) {
  const std::uint8_t before = GetParam().port_b_before;
  machine.out_byte(pc::port::system_control_b, before);
  // Leave the timer's byte flip-flop half way through a divisor: only the
  // command byte B6h puts the low byte first again.
  machine.out_byte(pc::port::timer_command, 0xB6);
  machine.out_byte(pc::port::timer_channel2, 0x55);

  console::beep();

  ASSERT_EQ(probe.tones().size(), 1u);
  EXPECT_NEAR(probe.tones()[0], 1193182.0 / 398, 0.01);
  EXPECT_EQ(probe.divisor_at_start, 398);
  // Bits 0 and 1 of port 61h gate timer channel 2 and the speaker. They are set for the tone and
  // cleared afterwards while the other bits stay: 4Dh becomes 4Fh and then 4Ch.
  EXPECT_EQ(probe.port_b_at_start, before | 0x03);
  EXPECT_TRUE(probe.interrupts_at_start);
  EXPECT_EQ(machine.timer_divisor(), 398);
  EXPECT_EQ(machine.in_byte(pc::port::system_control_b), before & 0xFC);
  EXPECT_EQ(machine.beep_count(), 1u);
  EXPECT_TRUE(machine.interrupts_enabled());
}

INSTANTIATE_TEST_SUITE_P(PortB, BeepTest,
                         ::testing::Values(BeepCase{0x00}, BeepCase{0xFC}, BeepCase{0xB0},
                                           BeepCase{0x4D}));

}  // namespace
