#include "host/web/web_host.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pc/bios_data_area.h"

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

bool same_cursor(const pc::Machine::Cursor& a, const pc::Machine::Cursor& b) {
  return a.row == b.row && a.col == b.col && a.start == b.start && a.end == b.end &&
         a.visible == b.visible;
}

// The pixels of `image` inside `rect` as RGBA bytes (alpha 255) into the
// whole frame `rgba`, the rest of it left as it is.
using RgbaColors = std::array<std::array<std::uint8_t, 4>, 16>;

RgbaColors rgba_colors(const raster::Image& image) {
  RgbaColors colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const std::uint32_t rgb = image.palette[i];
    colors[i] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 0xFF};
  }
  return colors;
}

void copy_rgba(const raster::Image& image, PixelRect rect, std::vector<std::uint8_t>& rgba) {
  const RgbaColors colors = rgba_colors(image);
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const std::size_t first = static_cast<std::size_t>(y) * image.width + rect.x;
    std::uint8_t* out = rgba.data() + first * 4;
    for (std::size_t i = first; i < first + static_cast<std::size_t>(rect.width); ++i) {
      std::memcpy(out, colors[image.pixels[i] & 15].data(), 4);
      out += 4;
    }
  }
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
  stuffer_ = KeyStuffer{};
  replay_.clear();
  session_keys_.clear();
  session_together_.clear();
  session_cut_ = false;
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
  for (const std::uint16_t key : fallback_.feed(key_code, page_.now_ms())) {
    // Behind a paste that is still being typed, in order.
    if (stuffer_.empty()) {
      push(key);
    } else {
      stuffer_.add(std::span(&key, 1));
    }
  }
  return true;
}

bool WebHost::stuff(std::span<const std::uint16_t> keys) {
  if (!machine_ || machine_->exited()) return false;
  stuffer_.add(keys);
  return true;
}

void WebHost::replay(std::deque<std::vector<std::uint16_t>> steps) {
  replay_ = std::move(steps);
}

// As the keyboard interrupt does: into the buffer, or, when it is full,
// dropped with the BIOS's beep.
void WebHost::push(std::uint16_t key_code) {
  show(PageState::running);
  record(key_code, machine_->pending_keys() != 0);
  machine_->push_key(key_code);
}

void WebHost::record(std::uint16_t key_code, bool together) {
  if (session_keys_.size() < max_session_keys) {
    session_keys_.push_back(key_code);
    session_together_.push_back(together);
  } else {
    session_cut_ = true;
  }
}

// A replayed step, else the next stuffed key, into the empty buffer.
bool WebHost::type_queued(pc::Machine& machine) {
  if (machine.pending_keys() != 0) return false;
  if (!replay_.empty()) {
    // As headless types a group: together, one beep for those that find
    // the buffer full.
    show(PageState::running);
    bool first = true;
    for (const std::uint16_t key : replay_.front()) {
      record(key, !first);
      first = false;
    }
    machine.push_keys(replay_.front());
    replay_.pop_front();
    return true;
  }
  if (stuffer_.empty()) return false;
  show(PageState::running);
  record(stuffer_.next(), false);
  stuffer_.type_next(machine);
  return true;
}

bool WebHost::wait_for_input(pc::Machine& machine) {
  while (machine.pending_keys() == 0) {
    if (type_queued(machine)) break;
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

// The cursor blinks in the page (see BrowserPage::show_cursor): only
// blinking characters need the program to draw again.
std::optional<double> WebHost::next_blink_change(const pc::Machine& machine) const {
  if (!any_blinking_cell(machine.displayed_page())) return std::nullopt;
  return next_turn(page_.now_ms(), text_blink_ms);
}

void WebHost::render(const pc::Machine& machine) {
  const double now = page_.now_ms();
  const auto cells = machine.displayed_page();
  const pc::Machine::Cursor cursor = machine.cursor();
  // The phase of blinking characters counts only where some cell blinks.
  const bool text_on = visible_phase(now, text_blink_ms) || !any_blinking_cell(cells);
  const bool same_cells =
      shown_any_ &&
      std::equal(cells.begin(), cells.end(), shown_cells_.begin(), shown_cells_.end()) &&
      text_on == shown_text_on_;
  if (same_cells && same_cursor(cursor, shown_cursor_)) return;

  const raster::Screen screen = raster::screen_of(machine);
  if (!same_cells) {
    raster::render(screen, image_, raster::Phase{text_on, false});
    const std::size_t bytes = image_.pixels.size() * 4;
    PixelRect changed{0, 0, image_.width, image_.height};
    if (shown_any_ && pixels_.size() == bytes) {
      changed = changed_pixels(machine, text_on);
      copy_rgba(image_, changed, pixels_);
    } else {
      raster::to_rgba(image_, pixels_);
    }
    if (changed.width > 0) page_.present(pixels_.data(), image_.width, image_.height, changed);
  }
  show_cursor(screen, text_on);

  shown_cells_.assign(cells.begin(), cells.end());
  shown_cursor_ = cursor;
  shown_text_on_ = text_on;
  shown_any_ = true;
}

// The cursor's cell as the raster draws it with the cursor on, for the page
// to lay over the screen in the cursor's visible phase; nothing where no
// cursor shows.
void WebHost::show_cursor(const raster::Screen& screen, bool text_on) {
  const pc::Machine::Cursor& cursor = screen.cursor;
  const int cell_width = image_.width / pc::video::columns;
  const int cell_height = image_.height / pc::video::rows;
  if (!cursor.visible || cursor.row >= pc::video::rows || cursor.col >= pc::video::columns) {
    page_.show_cursor(nullptr, PixelRect{});
    return;
  }
  raster::render(screen, cursor_image_, raster::Phase{text_on, true});
  const PixelRect cell{cursor.col * cell_width, cursor.row * cell_height, cell_width, cell_height};
  // The cell's rows, one after another.
  const auto colors = rgba_colors(cursor_image_);
  cursor_pixels_.clear();
  for (int y = cell.y; y < cell.y + cell.height; ++y) {
    for (int x = cell.x; x < cell.x + cell.width; ++x) {
      const auto& color =
          colors[cursor_image_.pixels[static_cast<std::size_t>(y) * image_.width + x] & 15];
      cursor_pixels_.insert(cursor_pixels_.end(), color.begin(), color.end());
    }
  }
  page_.show_cursor(cursor_pixels_.data(), cell);
}

// The cells that differ from those shown, and those that blink when the
// phase of blinking has turned: the smallest rectangle of pixels that holds
// them all, empty when none.
PixelRect WebHost::changed_pixels(const pc::Machine& machine, bool text_on) const {
  const auto cells = machine.displayed_page();
  const int cell_width = image_.width / pc::video::columns;
  const int cell_height = image_.height / pc::video::rows;
  int top = pc::video::rows, bottom = -1, left = pc::video::columns, right = -1;
  const bool blink_turned = text_on != shown_text_on_;
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
    const bool differs = cells[i] != shown_cells_[i] || cells[i + 1] != shown_cells_[i + 1];
    const bool blinks = blink_turned && ((cells[i + 1] | shown_cells_[i + 1]) & 0x80);
    if (!differs && !blinks) continue;
    const int cell = static_cast<int>(i / 2);
    const int row = cell / pc::video::columns, col = cell % pc::video::columns;
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, col);
    right = std::max(right, col);
  }
  if (bottom < 0) return {};
  return PixelRect{left * cell_width, top * cell_height, (right - left + 1) * cell_width,
                   (bottom - top + 1) * cell_height};
}

}  // namespace host
