// When keys reach the PC: typed ones at once, queued ones one at a wait,
// the keys the function-key fallback releases each on its own.
#include "host/core/key_arrival.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/key_notation/key_names.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"

namespace {

using Keys = std::vector<std::uint16_t>;
namespace key = pc::key;

std::string names(const Keys& keys) {
  std::string out;
  for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
  return out.empty() ? "(nothing)" : out;
}

// The keys pending in the buffer, taken as the program takes them.
Keys taken(pc::Machine& m) {
  Keys keys;
  while (m.pending_keys() > 0) {
    pc::RegisterBlock r;
    r.set_ah(0x00);
    m.software_interrupt(0x16, r);
    keys.push_back(r.ax);
  }
  return keys;
}

constexpr std::uint16_t one = 0x0231, two = 0x0332, s_key = 0x1F73;

class KeyArrivalTest : public testing::Test {
 protected:
  // What the program sees at each keyboard wait until the queue is empty:
  // what is pending, then one queued key or group.
  std::vector<std::string> waits() {
    std::vector<std::string> seen;
    for (;;) {
      if (m_.pending_keys() == 0 && !arrival_.deliver_queued(m_)) break;
      seen.push_back(names(taken(m_)));
    }
    return seen;
  }

  pc::Machine m_;
  host::KeyArrival arrival_;
};

TEST_F(KeyArrivalTest, TypedKeysGoIntoTheBufferAtOnceAsTypeAhead) {
  arrival_.typed(m_, {one, 0});
  arrival_.typed(m_, {two, 1});
  EXPECT_EQ(m_.pending_keys(), 2);
  EXPECT_EQ(waits(), std::vector<std::string>{"1 2"});
}

TEST_F(KeyArrivalTest, PastedKeysAreTypedOneAtAWaitAndTypedOnesQueueBehind) {
  arrival_.pasted(Keys{one, two});
  arrival_.typed(m_, {key::enter, 0});
  EXPECT_EQ(m_.pending_keys(), 0);
  EXPECT_EQ(waits(), (std::vector<std::string>{"1", "2", "Enter"}));
}

TEST_F(KeyArrivalTest, AGroupGoesInTogether) {
  arrival_.grouped(Keys{one, two});
  arrival_.pasted(Keys{key::enter});
  EXPECT_EQ(waits(), (std::vector<std::string>{"1 2", "Enter"}));
}

TEST_F(KeyArrivalTest, TheQueueHoldsItsCapacityAndNoMore) {
  const Keys many(host::KeyArrival::queue_capacity + 10, one);
  arrival_.pasted(many);
  EXPECT_EQ(arrival_.queue_room(), 0u);
}

// The keys that follow a held Esc reach the PC each as its own keystroke,
// as a script types them one by one: never pending together with the Esc,
// where the program's flush of type-ahead would drop them.
TEST_F(KeyArrivalTest, KeysReleasedByTheFallbackAreEachTheirOwnKeystroke) {
  struct Case {
    const char* what;
    std::vector<host::TimedKey> typed;
    double then_ms;  // time passes to here
    std::vector<std::string> waits;
  };
  const double late = host::FunctionKeyFallback::window_ms + 1;
  const std::vector<Case> cases = {
      {"Esc Enter", {{key::escape, 0}, {key::enter, 100}}, 200, {"Esc", "Enter"}},
      {"Esc F3", {{key::escape, 0}, {key::f(3), 100}}, 200, {"Esc", "F3"}},
      {"Esc 1", {{key::escape, 0}, {one, 100}}, 200, {"F1"}},
      {"Esc s 1", {{key::escape, 0}, {s_key, 100}, {one, 200}}, 300, {"S-F1"}},
      {"Esc Esc 1 at once", {{key::escape, 0}, {key::escape, 0}, {one, 0}}, 0, {"Esc", "F1"}},
      {"Esc and a pause", {{key::escape, 0}}, late, {"Esc"}},
      {"Esc s and a pause", {{key::escape, 0}, {s_key, 100}}, 100 + late, {"Esc", "s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Machine m;
    host::KeyArrival arrival;
    for (const host::TimedKey& k : c.typed) arrival.typed(m, k);
    arrival.expire(c.then_ms);
    EXPECT_FALSE(arrival.deadline());
    std::vector<std::string> seen;
    for (;;) {
      if (m.pending_keys() == 0 && !arrival.deliver_queued(m)) break;
      seen.push_back(names(taken(m)));
    }
    EXPECT_EQ(seen, c.waits);
  }
}

TEST_F(KeyArrivalTest, AnEscStillHeldWhenInputEndsIsTheEscKey) {
  arrival_.typed(m_, {key::escape, 0});
  arrival_.finish();
  EXPECT_EQ(waits(), std::vector<std::string>{"Esc"});
}

TEST_F(KeyArrivalTest, TheHookKeepsAKeyFromThePCAndTheLog) {
  Keys hooked;
  arrival_.on_key([&](std::uint16_t k) {
    hooked.push_back(k);
    return k != key::f(12);
  });
  arrival_.pasted(Keys{key::f(12), one});
  EXPECT_EQ(waits(), std::vector<std::string>{"1"});
  EXPECT_EQ(hooked, (Keys{key::f(12), one}));
  EXPECT_EQ(names(arrival_.log().keys()), "1");
}

// The log says which keys came while the one before still waited: those
// are typed again together.
TEST_F(KeyArrivalTest, TheLogKeepsEveryKeyAndWhatCameTogether) {
  arrival_.typed(m_, {one, 0});
  arrival_.typed(m_, {two, 0});
  taken(m_);
  arrival_.pasted(Keys{key::enter});
  waits();
  EXPECT_EQ(names(arrival_.log().keys()), "1 2 Enter");
  EXPECT_EQ(arrival_.log().together(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(arrival_.log().cut());
}

}  // namespace
