#include "host/web/web_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pc/keyboard_codes.h"

namespace {

using host::PageState;

// The browser, as far as the host sees it: a clock that the test moves, and
// what happens while the program waits (keys typed, time passing).
class FakePage final : public host::BrowserPage {
 public:
  double now = 5000;
  std::vector<std::optional<double>> timeouts;  // of every wait
  // Run one at each wait; with none left, a wait with a timeout lets the
  // time pass, one without would never end.
  std::deque<std::function<void()>> during_waits;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<double> tones;
  std::vector<PageState> states;

  double now_ms() override { return now; }
  std::uint32_t clock_ticks() override { return 1234; }
  void present(const std::uint8_t* rgba, int width, int height) override {
    frames.emplace_back(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  }
  void wait(std::optional<double> timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (!during_waits.empty()) {
      auto event = std::move(during_waits.front());
      during_waits.pop_front();
      event();
    } else if (timeout_ms) {
      now += *timeout_ms;
    } else {
      throw std::runtime_error("the program would wait for ever");
    }
  }
  void tone(double frequency_hz, double /*duration_ms*/) override { tones.push_back(frequency_hz); }
  void show_state(PageState state) override { states.push_back(state); }
};

class WebHostTest : public testing::Test {
 protected:
  explicit WebHostTest(host::WebOptions options = {})
      : host_(page_, options), machine_(options.adapter, &host_) {
    host_.attach(&machine_);
  }

  std::uint16_t read_key() {
    pc::RegisterBlock regs;
    regs.set_ah(0x00);
    machine_.software_interrupt(0x16, regs);
    return regs.ax;
  }
  void video_call(std::uint16_t ax, std::uint16_t cx = 0) {
    pc::RegisterBlock regs;
    regs.ax = ax;
    regs.cx = cx;
    machine_.software_interrupt(0x10, regs);
  }
  void hide_cursor() { video_call(0x0100, 0x2000); }
  void type(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) host_.key_pressed(k);
  }

  FakePage page_;
  host::WebHost host_;
  pc::Machine machine_;
};

TEST_F(WebHostTest, KeysTypedDuringOneWaitArePendingTogether) {
  hide_cursor();
  page_.during_waits.push_back([&] { type({pc::key::f(3), pc::key::f(5), pc::key::enter}); });
  EXPECT_EQ(read_key(), pc::key::f(3));
  EXPECT_EQ(machine_.pending_keys(), 2);
  ASSERT_EQ(page_.timeouts.size(), 1u);
  EXPECT_FALSE(page_.timeouts[0]) << "nothing blinks: the wait needs no timeout";
  EXPECT_EQ(page_.frames.size(), 1u);
  EXPECT_EQ(page_.states,
            (std::vector<PageState>{PageState::running, PageState::waiting, PageState::running}));
}

TEST_F(WebHostTest, AFullBufferDropsTheKeyWithATone) {
  hide_cursor();
  page_.during_waits.push_back([&] {
    for (int i = 0; i < pc::Machine::keyboard_capacity + 2; ++i) host_.key_pressed(pc::key::f(1));
  });
  read_key();
  EXPECT_EQ(machine_.pending_keys(), pc::Machine::keyboard_capacity - 1);
  ASSERT_EQ(page_.tones.size(), 2u);
  EXPECT_NEAR(page_.tones[0], pc::pit_clock_hz / double{0x533}, 0.01);
  EXPECT_EQ(page_.tones[1], page_.tones[0]);
}

TEST_F(WebHostTest, AnUnchangedScreenIsNotDrawnAgain) {
  hide_cursor();
  page_.during_waits.push_back([] {});  // woken with nothing for the program
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  EXPECT_EQ(page_.timeouts.size(), 2u);
  EXPECT_EQ(page_.frames.size(), 1u);
}

TEST_F(WebHostTest, AVisibleCursorBlinksWhileTheProgramWaits) {
  page_.now = 0;
  page_.during_waits.push_back([&] { page_.now = host::WebHost::cursor_blink_ms; });
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  ASSERT_EQ(page_.timeouts.size(), 2u);
  ASSERT_TRUE(page_.timeouts[0]);
  EXPECT_DOUBLE_EQ(*page_.timeouts[0], host::WebHost::cursor_blink_ms);
  ASSERT_EQ(page_.frames.size(), 2u);
  EXPECT_NE(page_.frames[0], page_.frames[1]);
}

TEST_F(WebHostTest, BlinkingCharactersTurnAtTheirOwnRate) {
  hide_cursor();
  machine_.write_byte(machine_.displayed_segment(), 0, 'X');
  machine_.write_byte(machine_.displayed_segment(), 1, 0x87);
  page_.now = 0;
  page_.during_waits.push_back([&] { page_.now = host::WebHost::text_blink_ms; });
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  ASSERT_TRUE(page_.timeouts[0]);
  EXPECT_DOUBLE_EQ(*page_.timeouts[0], host::WebHost::text_blink_ms);
  ASSERT_EQ(page_.frames.size(), 2u);
  EXPECT_NE(page_.frames[0], page_.frames[1]);
}

TEST_F(WebHostTest, AnEscWithoutItsDigitIsTypedWhenItsWindowHasPassed) {
  hide_cursor();
  page_.during_waits.push_back([&] { type({pc::key::escape}); });
  EXPECT_EQ(read_key(), pc::key::escape);
  ASSERT_EQ(page_.timeouts.size(), 2u);
  ASSERT_TRUE(page_.timeouts[1]);
  EXPECT_DOUBLE_EQ(*page_.timeouts[1], host::FunctionKeyFallback::window_ms);
  page_.during_waits.push_back([&] { type({pc::key::escape, pc::key::of_char('3')}); });
  EXPECT_EQ(read_key(), pc::key::f(3));
}

TEST_F(WebHostTest, TheTitleRunsAtAPeriodPcsPace) {
  hide_cursor();
  const double start = page_.now;
  page_.during_waits.push_back([&] {
    page_.now += 40;
    type({pc::key::f(2)});
  });
  host_.time_passed(machine_, machine_.emulated_us() + 100000);
  EXPECT_NEAR(page_.now, start + 100, 1);
  EXPECT_EQ(page_.frames.size(), 1u);
  EXPECT_EQ(machine_.pending_keys(), 1) << "keys typed meanwhile are type-ahead";
  // Behind by less than a frame: no wait.
  host_.time_passed(machine_, machine_.emulated_us() + 100000 + 5000);
  EXPECT_EQ(page_.timeouts.size(), 2u);
}

TEST_F(WebHostTest, KeysHaveNoPlaceOnceTheProgramHasEnded) {
  machine_.run_program([] { return 0; });
  EXPECT_EQ(page_.states.back(), PageState::ended);
  EXPECT_EQ(page_.frames.size(), 1u);
  EXPECT_FALSE(host_.key_pressed(pc::key::f(1)));
  host_.attach(nullptr);
  EXPECT_FALSE(host_.key_pressed(pc::key::f(1)));
}

class TurboWebHostTest : public WebHostTest {
 protected:
  TurboWebHostTest() : WebHostTest(host::WebOptions{pc::Adapter::color, true}) {}
};

TEST_F(TurboWebHostTest, TheTitleDoesNotWait) {
  host_.time_passed(machine_, machine_.emulated_us() + 1000000);
  EXPECT_TRUE(page_.timeouts.empty());
  EXPECT_TRUE(page_.frames.empty());
}

}  // namespace
