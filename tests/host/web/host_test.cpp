/*
 * Runs a WebHost and a pc::Machine together against a page that only records what it is told, so
 * waits, drawing, sounds and states can be checked without a browser. Keys are read through
 * software interrupt 16h; when a read has to wait, control reaches FakePage::wait, which runs the
 * next queued event, and that event types keys, writes to the screen or moves the clock. Events
 * must therefore be queued before the read that needs them. The recorded frames, timeouts and
 * states are compared afterwards.
 */
#include "host/web/web_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pc/keyboard_codes.h"
#include "picture/raster.h"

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
  std::vector<host::PixelRect> changed;       // of each frame
  std::vector<host::PixelRect> cursor_cells;  // of each show_cursor
  std::vector<std::uint8_t> cursor_pixels;    // the last one's
  std::vector<double> tones;
  std::vector<PageState> states;

  double now_ms() override { return now; }
  std::uint32_t clock_ticks() override { return 1234; }
  void present(const std::uint8_t* rgba, int width, int height, host::PixelRect rect) override {
    // The whole frame is copied, whatever rect says, so tests can compare complete pictures; rect
    // goes into changed at the same index.
    frames.emplace_back(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    changed.push_back(rect);
  }
  void show_cursor(const std::uint8_t* rgba, host::PixelRect cell) override {
    cursor_cells.push_back(cell);
    // A null rgba adds a length of 0, which leaves cursor_pixels empty instead of reading through
    // the pointer.
    cursor_pixels.assign(
        rgba, rgba + (rgba ? static_cast<std::size_t>(cell.width) * cell.height * 4 : 0));
  }
  void wait(std::optional<double> timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (!during_waits.empty()) {
      // Taken off the queue before it runs, so an event that queues another or leads to a further
      // wait does not meet itself again.
      auto event = std::move(during_waits.front());
      during_waits.pop_front();
      event();
    } else if (timeout_ms) {
      now += *timeout_ms;
    } else {
      // Nothing could end this wait, so the throw turns a hang into a failing test.
      throw std::runtime_error("the program would wait for ever");
    }
  }
  void tone(double frequency_hz, double /*duration_ms*/) override { tones.push_back(frequency_hz); }
  void show_state(PageState state) override { states.push_back(state); }
};

class WebHostTest : public testing::Test {
 protected:
  // The machine needs the host's address when it is built and the host needs the machine, so the
  // second link is made by attach once both exist.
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
  // Function 01h sets the cursor's shape; bit 5 of CH, set in 2000h, turns the cursor off.
  void hide_cursor() { video_call(0x0100, 0x2000); }
  void type(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) host_.key_pressed(k);
  }

  // The order matters: host_ is built from page_, and machine_ from host_.
  FakePage page_;
  host::WebHost host_;
  pc::Machine machine_;
};

TEST_F(WebHostTest, KeysTypedDuringOneWaitArePendingTogether) {
  hide_cursor();
  page_.during_waits.push_back([&] { type({pc::key::f(3), pc::key::f(5), pc::key::enter}); });
  EXPECT_EQ(read_key(), pc::key::f(3));
  // Three keys arrived in the one wait and the read took F3, so F5 and Enter remain.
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
    // The keys come in one at a time, so the two beyond the capacity are each dropped with a tone
    // of their own; the read then takes one of those that fitted.
    for (int i = 0; i < pc::Machine::keyboard_capacity + 2; ++i) host_.key_pressed(pc::key::f(1));
  });
  read_key();
  EXPECT_EQ(machine_.pending_keys(), pc::Machine::keyboard_capacity - 1);
  ASSERT_EQ(page_.tones.size(), 2u);
  // Divisor 533h is 1331, which gives about 896 Hz; the double keeps the division from being cut
  // to a whole number.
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

// The page blinks the cursor: the program is not woken for it, and the
// frame holds the cell without the cursor, the cursor's cell with it.
TEST_F(WebHostTest, AVisibleCursorBlinksInThePageWithoutWakingTheProgram) {
  pc::RegisterBlock regs;
  regs.set_ah(0x02);
  regs.dx = 0x0A05;  // row 10, column 5
  machine_.software_interrupt(0x10, regs);
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  ASSERT_EQ(page_.timeouts.size(), 1u);
  EXPECT_FALSE(page_.timeouts[0]) << "nothing for the program to draw until a key";
  ASSERT_EQ(page_.frames.size(), 1u);
  ASSERT_EQ(page_.cursor_cells.size(), 1u);
  // A character cell is 9 by 16 pixels, so column 5 starts at x 45 and row 10 at y 160.
  const host::PixelRect cell = page_.cursor_cells[0];
  EXPECT_EQ(cell.x, 5 * 9);
  EXPECT_EQ(cell.y, 10 * 16);
  EXPECT_EQ(cell.width, 9);
  EXPECT_EQ(cell.height, 16);

  // The raster's two phases of the screen: the frame is the cursor's off
  // phase, the frame with the cursor's cell laid over it the on phase.
  std::vector<std::uint8_t> off, on;
  raster::to_rgba(raster::render(raster::screen_of(machine_), {true, false}), off);
  raster::to_rgba(raster::render(raster::screen_of(machine_), {true, true}), on);
  EXPECT_EQ(page_.frames[0], off);
  std::vector<std::uint8_t> laid = page_.frames[0];
  for (int y = 0; y < cell.height; ++y) {
    // Copies one pixel row of the cell, 9 * 4 = 36 bytes, into a frame 720 pixels wide. For y = 0
    // the target starts at (160 * 720 + 45) * 4 = 460980.
    std::copy_n(page_.cursor_pixels.begin() + y * cell.width * 4, cell.width * 4,
                laid.begin() + ((cell.y + y) * 720 + cell.x) * 4);
  }
  EXPECT_EQ(laid, on);
  // Without this, the comparisons above would also hold for a cursor that draws nothing.
  EXPECT_NE(on, off);
}

TEST_F(WebHostTest, AHiddenCursorShowsNone) {
  hide_cursor();
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  ASSERT_EQ(page_.cursor_cells.size(), 1u);
  EXPECT_EQ(page_.cursor_cells[0].width, 0);
  EXPECT_TRUE(page_.cursor_pixels.empty());
}

TEST_F(WebHostTest, BlinkingCharactersTurnAtTheirOwnRate) {
  hide_cursor();
  machine_.write_byte(machine_.displayed_segment(), 0, 'X');
  // The odd byte is the attribute: 87h is the usual 07h with bit 7, the blink bit, set.
  machine_.write_byte(machine_.displayed_segment(), 1, 0x87);
  page_.now = 0;
  // A queued event replaces the passing of the timeout, so it has to move the clock to the next
  // blink itself.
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
  // The first wait brings Esc, which is held back in case a digit follows. The second has no
  // event, so its timeout passes in full and Esc is delivered alone.
  ASSERT_EQ(page_.timeouts.size(), 2u);
  ASSERT_TRUE(page_.timeouts[1]);
  EXPECT_DOUBLE_EQ(*page_.timeouts[1], host::FunctionKeyFallback::window_ms);
  // Here the digit comes within the window, and the pair is read as the single key F3.
  page_.during_waits.push_back([&] { type({pc::key::escape, pc::key::of_char('3')}); });
  EXPECT_EQ(read_key(), pc::key::f(3));
}

TEST_F(WebHostTest, TheTitleRunsAtAPeriodPcsPace) {
  hide_cursor();
  const double start = page_.now;
  // The 100000 microseconds asked for below are 100 ms. This event ends the first wait after 40
  // ms, so the host has to wait again for the other 60; a key must not cut the pause short.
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
  // Still the two waits of the first call; being 5 ms ahead added none.
  EXPECT_EQ(page_.timeouts.size(), 2u);
}

TEST_F(WebHostTest, KeysHaveNoPlaceOnceTheProgramHasEnded) {
  machine_.run_program([] { return 0; });
  EXPECT_EQ(page_.states.back(), PageState::ended);
  EXPECT_EQ(page_.frames.size(), 1u);
  // Refused although the machine is still attached; after attach(nullptr) the answer has to be the
  // same with no machine at all.
  EXPECT_FALSE(host_.key_pressed(pc::key::f(1)));
  host_.attach(nullptr);
  EXPECT_FALSE(host_.key_pressed(pc::key::f(1)));
}

TEST_F(WebHostTest, APasteIsTypedOneKeyAtEachWaitWithTheBufferEmpty) {
  hide_cursor();
  const std::uint16_t five = pc::key::of_char('5'), seven = pc::key::of_char('7');
  page_.during_waits.push_back([&] {
    const std::uint16_t pasted[] = {five, pc::key::enter, seven};
    host_.stuff(pasted);
    type({pc::key::f(3)});  // typed during the paste: behind it
  });
  std::vector<std::uint16_t> read;
  for (int i = 0; i < 4; ++i) {
    read.push_back(read_key());
    // The first read's wait queues all four keys, yet each read finds just one in the buffer, so a
    // long paste cannot overflow it.
    EXPECT_EQ(machine_.pending_keys(), 0) << "one key at a time, as the program takes them";
  }
  EXPECT_EQ(read, (std::vector<std::uint16_t>{five, pc::key::enter, seven, pc::key::f(3)}));
  EXPECT_EQ(host_.session().keys(), read);
  EXPECT_EQ(page_.timeouts.size(), 1u) << "no wait while keys are queued";
}

TEST_F(WebHostTest, AReplayedStepArrivesWholeBeforeStuffedKeys) {
  hide_cursor();
  const std::uint16_t f5 = pc::key::f(5);
  // Two steps: F3 and F5 enter the buffer together, F4 only at a later read. The pasted F9 follows
  // the last step.
  host_.replay({{pc::key::f(3), f5}, {pc::key::f(4)}});
  const std::uint16_t pasted[] = {pc::key::f(9)};
  host_.stuff(pasted);
  EXPECT_EQ(read_key(), pc::key::f(3));
  EXPECT_EQ(machine_.pending_keys(), 1) << "a bracket group is type-ahead";
  EXPECT_EQ(read_key(), f5);
  EXPECT_EQ(read_key(), pc::key::f(4));
  EXPECT_EQ(read_key(), pc::key::f(9));
  EXPECT_TRUE(page_.timeouts.empty());
}

// A link replays the session as it came: keys typed while others still
// waited in the buffer arrive together again, a replayed group is one.
TEST_F(WebHostTest, TheSessionKnowsWhichKeysCameTogether) {
  hide_cursor();
  const std::uint16_t f3 = pc::key::f(3), f5 = pc::key::f(5);
  host_.replay({{f3, f5}});
  page_.during_waits.push_back([&] { type({f5, f5, f5}); });
  page_.during_waits.push_back([&] { type({f3}); });
  for (int i = 0; i < 6; ++i) read_key();
  EXPECT_EQ(host_.session().keys(), (std::vector<std::uint16_t>{f3, f5, f5, f5, f5, f3}));
  // True marks a key that came with the one before it. F5 joins the replayed F3; the next F5
  // starts a new group at the first wait and two more join it; the last F3 comes alone.
  EXPECT_EQ(host_.session().together(), (std::vector<bool>{false, true, false, true, true, false}));
}

TEST_F(WebHostTest, OnlyTheRectangleOfTheChangedCellsIsDrawnAgain) {
  hide_cursor();
  page_.during_waits.push_back([&] {
    // Each cell takes two bytes, so row 3, column 70 is at (3 * 80 + 70) * 2 = 620. No key is
    // typed here, so the host draws the change and waits again.
    machine_.write_byte(machine_.displayed_segment(), (3 * 80 + 70) * 2, 'Z');
    machine_.write_byte(machine_.displayed_segment(), (20 * 80 + 2) * 2, 'Q');
  });
  page_.during_waits.push_back([&] { type({pc::key::f(1)}); });
  read_key();
  ASSERT_EQ(page_.changed.size(), 2u);
  // One rectangle spans both cells: the left edge comes from Q, the top from Z, making 69 columns
  // by 18 rows, or 621 by 288 pixels.
  const host::PixelRect r = page_.changed[1];
  EXPECT_EQ(r.x, 2 * 9);
  EXPECT_EQ(r.y, 3 * 16);
  EXPECT_EQ(r.width, (70 - 2 + 1) * 9);
  EXPECT_EQ(r.height, (20 - 3 + 1) * 16);
}

// The same fixture with the second option set, under which a full second of emulated time causes
// neither a wait nor a frame.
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
