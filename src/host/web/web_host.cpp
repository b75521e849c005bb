#include "host/web/web_host.h"

#include <algorithm>
#include <cmath>

#include "picture/raster.h"

namespace host {

namespace {

// Whether a blink that turns every `period_ms` is in its visible half.
bool visible_phase(double now_ms, double period_ms) {
  return static_cast<std::int64_t>(std::floor(now_ms / period_ms)) % 2 == 0;
}

double next_turn(double now_ms, double period_ms) {
  return (std::floor(now_ms / period_ms) + 1) * period_ms;
}

bool any_blinking_cell(std::span<const std::uint8_t> cells) {
  for (std::size_t i = 1; i < cells.size(); i += 2) {
    if (cells[i] & 0x80) return true;
  }
  return false;
}

std::optional<double> earliest(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

WebHost::WebHost(BrowserPage& page, const WebOptions& options) : page_(page), options_(options) {}

void WebHost::attach(pc::Machine* machine) {
  machine_ = machine;
  fallback_ = FunctionKeyFallback{};
  shown_any_ = false;
  if (machine) {
    reset_pace(*machine);
    show(PageState::running);
  }
}

void WebHost::show(PageState state) {
  if (state_ == state) return;
  state_ = state;
  page_.show_state(state);
}

bool WebHost::key_pressed(std::uint16_t key_code) {
  if (!machine_ || machine_->exited()) return false;
  for (const std::uint16_t key : fallback_.feed(key_code, page_.now_ms())) push(key);
  return true;
}

// As the keyboard interrupt does: into the buffer, or, when it is full,
// dropped with the BIOS's beep.
void WebHost::push(std::uint16_t key_code) {
  show(PageState::running);
  machine_->push_key(key_code);
}

bool WebHost::wait_for_input(pc::Machine& machine) {
  while (machine.pending_keys() == 0) {
    render(machine);
    show(PageState::waiting);
    wait_until(machine, std::nullopt);
  }
  reset_pace(machine);
  return true;
}

void WebHost::speaker_started(pc::Machine& /*machine*/, double frequency_hz) {
  page_.tone(frequency_hz, tone_ms);
}

// A BIOS call has let emulated time pass. When the program runs ahead of a
// period PC by more than a frame since the last keyboard wait (the title
// animation), the screen is shown and the browser has control for the
// difference, so that the frames are seen and keys typed meanwhile reach
// the buffer.
void WebHost::time_passed(pc::Machine& machine, std::uint64_t emulated_us) {
  if (options_.turbo) return;
  const double target =
      pace_real_ms_ + static_cast<double>(emulated_us - pace_emulated_us_) / 1000.0;
  if (target - page_.now_ms() <= frame_ms) return;
  render(machine);
  while (page_.now_ms() < target) wait_until(machine, target);
}

void WebHost::program_exited(pc::Machine& machine, int /*status*/) {
  render(machine);
  show(PageState::ended);
}

void WebHost::reset_pace(const pc::Machine& machine) {
  pace_real_ms_ = page_.now_ms();
  pace_emulated_us_ = machine.emulated_us();
}

// Gives the browser control until the page wakes the program, `until_ms`,
// or the next change of the blinking on screen, whichever comes first; then
// types the keys of a function-key fallback that did not come to be.
void WebHost::wait_until(const pc::Machine& machine, std::optional<double> until_ms) {
  const std::optional<double> wake =
      earliest(earliest(until_ms, next_blink_change(machine)), fallback_.deadline());
  if (wake) {
    page_.wait(std::max(0.0, *wake - page_.now_ms()));
  } else {
    page_.wait(std::nullopt);
  }
  for (const std::uint16_t key : fallback_.expire(page_.now_ms())) push(key);
}

std::optional<double> WebHost::next_blink_change(const pc::Machine& machine) const {
  const double now = page_.now_ms();
  std::optional<double> change;
  if (machine.cursor().visible) change = next_turn(now, cursor_blink_ms);
  if (any_blinking_cell(machine.displayed_page())) {
    change = earliest(change, next_turn(now, text_blink_ms));
  }
  return change;
}

void WebHost::render(const pc::Machine& machine) {
  const double now = page_.now_ms();
  const auto cells = machine.displayed_page();
  const pc::Machine::Cursor cursor = machine.cursor();
  const bool cursor_on = visible_phase(now, cursor_blink_ms);
  // The phase of blinking characters counts only where some cell blinks.
  const bool text_on = visible_phase(now, text_blink_ms) || !any_blinking_cell(cells);
  const bool same =
      shown_any_ &&
      std::equal(cells.begin(), cells.end(), shown_cells_.begin(), shown_cells_.end()) &&
      cursor.row == shown_cursor_.row && cursor.col == shown_cursor_.col &&
      cursor.start == shown_cursor_.start && cursor.end == shown_cursor_.end &&
      cursor.visible == shown_cursor_.visible &&
      (!cursor.visible || cursor_on == shown_cursor_on_) && text_on == shown_text_on_;
  if (same) return;

  raster::render(raster::screen_of(machine), image_, raster::Phase{text_on, cursor_on});
  raster::to_rgba(image_, pixels_);
  page_.present(pixels_.data(), image_.width, image_.height);

  shown_cells_.assign(cells.begin(), cells.end());
  shown_cursor_ = cursor;
  shown_cursor_on_ = cursor_on;
  shown_text_on_ = text_on;
  shown_any_ = true;
}

}  // namespace host
