// calbrix in a web page: the page's keys go into the PC's keyboard buffer,
// the screen is drawn as pixels onto the page's canvas, the speaker sounds
// as a tone, time passes in real time, and every wait gives control back to
// the browser.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/core/key_arrival.h"
#include "host/core/pacing.h"
#include "host/core/shown_screen.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "picture/raster.h"

namespace host {

// What the program is doing, as the page shows it (and its tests read it).
enum class PageState { running, waiting, ended };

// A rectangle of the screen's pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The page the host runs in. In the browser every call goes to the page's
// script; wait() returns to the browser's event loop, the program suspended
// meanwhile, so that a wait costs no CPU.
class BrowserPage {
 public:
  virtual ~BrowserPage() = default;

  // Milliseconds on a steady clock.
  virtual double now_ms() = 0;
  // Ticks (18.2 a second) since local midnight.
  virtual std::uint32_t clock_ticks() = 0;
  // Shows a frame of width x height RGBA pixels, of which only those in
  // `changed` differ from the frame shown before (a new size: all).
  virtual void present(const std::uint8_t* rgba, int width, int height, PixelRect changed) = 0;
  // The cursor's cell with the cursor drawn in it (cell.width x
  // cell.height RGBA pixels), which the page lays over that cell of the
  // frame in the cursor's visible phase and takes away in the other: the
  // cursor blinks without the program drawing again, as a VGA's blinks
  // without its CPU. No pixels (and an empty cell): no cursor shows.
  virtual void show_cursor(const std::uint8_t* rgba, PixelRect cell) = 0;
  // Returns once the page has woken the program (a key has come) or, when
  // a timeout is given, after that many milliseconds at the latest.
  virtual void wait(std::optional<double> timeout_ms) = 0;
  // Sounds a tone of this pitch for about this long (the page may be muted).
  virtual void tone(double frequency_hz, double duration_ms) = 0;
  virtual void show_state(PageState state) = 0;
};

struct WebOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool turbo = false;  // the title at full speed, not a period PC's pace
};

// Stands where the PC's keyboard, display, speaker and clock are. Keys come
// in from the page at any moment, even while the program is suspended in a
// wait, and reach the BIOS keyboard buffer by the rule every front end
// shares (KeyArrival): keys typed while the program is busy are
// type-ahead, as on the PC.
class WebHost final : public pc::Host {
 public:
  // A frame of the display, in real time: cursor blink and character blink
  // follow a VGA's 70 Hz frames (the cursor turns every 8 frames, in the
  // page, blinking characters every 16).
  static constexpr double frame_ms = host::frame_ms;
  static constexpr double cursor_blink_ms = 8 * frame_ms;
  static constexpr double text_blink_ms = 16 * frame_ms;
  // How long the speaker sounds: the program opens its gate for a few
  // microseconds only, which no one would hear.
  static constexpr double tone_ms = 120;

  WebHost(BrowserPage& page, const WebOptions& options);
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  bool wait_for_input(pc::Machine& machine) override;
  void speaker_started(pc::Machine& machine, double frequency_hz) override;
  void time_passed(pc::Machine& machine, std::uint64_t emulated_us) override;
  std::uint32_t clock_ticks() override { return page_.clock_ticks(); }
  void program_exited(pc::Machine& machine, int status) override;

  // A keystroke from the page (keyboard, key bar, on-screen keyboard) for
  // the Machine that runs now; nothing when none runs. Returns false when
  // the keystroke has no place (nothing runs).
  bool key_pressed(std::uint16_t key_code);

  // Keys to type one at a time, each when the program waits for a key with
  // nothing pending (a paste), behind any still being typed. False when
  // nothing runs.
  bool stuff(std::span<const std::uint16_t> keys);
  // Steps of a replayed session: each step's keys arrive together at a
  // wait with nothing pending, before anything stuffed.
  void replay(std::deque<std::vector<std::uint16_t>> steps);

  // Every key that the PC's buffer has been given since the program
  // started, in order: the session so far, to be replayed.
  const SessionLog& session() const { return arrival_.log(); }

  // Counts the renders that changed what the page shows, so that the page
  // reads the screen as text only when it has changed.
  unsigned screen_changes() const { return screen_changes_; }

  // The Machine that the program runs on, from its start to its end.
  void attach(pc::Machine* machine);

  // Draws the screen as it is now (after the end, the restored screen).
  void render(const pc::Machine& machine);

 private:
  void show_cursor(const raster::Screen& screen);
  void show(PageState state);
  void reset_pace(const pc::Machine& machine);
  void wait_until(const pc::Machine& machine, std::optional<double> until_ms);
  std::optional<double> next_blink_change(const pc::Machine& machine) const;

  BrowserPage& page_;
  WebOptions options_;
  pc::Machine* machine_ = nullptr;
  KeyArrival arrival_;
  std::optional<PageState> state_;

  // What the canvas shows, so that only what changed is drawn, once.
  ShownScreen shown_;
  raster::Image image_;  // the screen without the cursor
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> cursor_pixels_;  // the cursor's cell, with the cursor, as RGBA
  unsigned screen_changes_ = 0;

  Pacer pacer_;
};

}  // namespace host
