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

// Strictly after now: where now is a turn itself, rounding may put the
// product of the turn's number and the period at now, not after it.
double next_turn(double now_ms, double period_ms) {
  const double turn = (std::floor(now_ms / period_ms) + 1) * period_ms;
  return turn > now_ms ? turn : turn + period_ms;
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
  arrival_ = KeyArrival{};
  shown_.forget();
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
  show(PageState::running);
  arrival_.typed(*machine_, {key_code, page_.now_ms()});
  return true;
}

bool WebHost::stuff(std::span<const std::uint16_t> keys) {
  if (!machine_ || machine_->exited()) return false;
  arrival_.pasted(keys);
  return true;
}

void WebHost::replay(std::deque<std::vector<std::uint16_t>> steps) {
  // As headless types a group: together, one beep for those that find the
  // buffer full.
  for (const std::vector<std::uint16_t>& step : steps) arrival_.grouped(step);
}

bool WebHost::wait_for_input(pc::Machine& machine) {
  while (machine.pending_keys() == 0) {
    if (arrival_.deliver_queued(machine)) {
      show(PageState::running);
      break;
    }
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
  const std::optional<double> target = pacer_.ahead(page_.now_ms(), emulated_us);
  if (!target) return;
  render(machine);
  while (page_.now_ms() < *target) wait_until(machine, *target);
}

void WebHost::program_exited(pc::Machine& machine, int /*status*/) {
  render(machine);
  show(PageState::ended);
}

void WebHost::reset_pace(const pc::Machine& machine) {
  pacer_.start(page_.now_ms(), machine.emulated_us());
}

// Gives the browser control until the page wakes the program, `until_ms`,
// the next change of the blinking on screen, or the fallback's decision,
// whichever comes first.
void WebHost::wait_until(const pc::Machine& machine, std::optional<double> until_ms) {
  const std::optional<double> wake =
      earliest(earliest(until_ms, next_blink_change(machine)), arrival_.deadline());
  if (wake) {
    page_.wait(std::max(0.0, *wake - page_.now_ms()));
  } else {
    page_.wait(std::nullopt);
  }
  arrival_.expire(page_.now_ms());
}

// The cursor blinks in the page (see BrowserPage::show_cursor): only
// blinking characters need the program to draw again.
std::optional<double> WebHost::next_blink_change(const pc::Machine& machine) const {
  if (!ShownScreen::any_blinking(machine.displayed_page())) return std::nullopt;
  return next_turn(page_.now_ms(), text_blink_ms);
}

// Draws the cells that changed, once, without the cursor; the cursor's
// cell is cut from that same picture, with the cursor laid over it.
void WebHost::render(const pc::Machine& machine) {
  const auto cells = machine.displayed_page();
  // The phase of blinking characters counts only where some cell blinks.
  const bool text_on =
      visible_phase(page_.now_ms(), text_blink_ms) || !ShownScreen::any_blinking(cells);
  const ShownScreen::Change change = shown_.update(cells, machine.cursor(), text_on);
  if (!change.any()) return;
  ++screen_changes_;

  const raster::Screen screen = raster::screen_of(machine);
  if (!change.cells.empty()) {
    const bool whole = pixels_.empty() || image_.pixels.empty() ||
                       image_.height != raster::screen_height(screen.adapter);
    const CellRect& c = change.cells;
    raster::render(screen, image_, raster::Phase{text_on, false},
                   raster::CellRange{c.top, c.left, c.bottom, c.right});
    const int cell_width = image_.width / pc::video::columns;
    const int cell_height = image_.height / pc::video::rows;
    PixelRect changed{c.left * cell_width, c.top * cell_height, (c.right - c.left + 1) * cell_width,
                      (c.bottom - c.top + 1) * cell_height};
    if (whole || pixels_.size() != image_.pixels.size() * 4) {
      raster::to_rgba(image_, pixels_);
      changed = PixelRect{0, 0, image_.width, image_.height};
    } else {
      copy_rgba(image_, changed, pixels_);
    }
    page_.present(pixels_.data(), image_.width, image_.height, changed);
  }
  show_cursor(screen);
}

// The cursor's cell with the cursor drawn in it, for the page to lay over
// the screen in the cursor's visible phase; nothing where no cursor shows.
void WebHost::show_cursor(const raster::Screen& screen) {
  const raster::CursorMark mark = raster::cursor_mark(screen);
  if (!mark.shown) {
    page_.show_cursor(nullptr, PixelRect{});
    return;
  }
  const int cell_width = image_.width / pc::video::columns;
  const int cell_height = image_.height / pc::video::rows;
  const PixelRect cell{mark.col * cell_width, mark.row * cell_height, cell_width, cell_height};
  const auto colors = rgba_colors(image_);
  cursor_pixels_.clear();
  for (int y = 0; y < cell.height; ++y) {
    const bool lit = y >= mark.first && y <= mark.last;
    for (int x = cell.x; x < cell.x + cell.width; ++x) {
      const std::uint8_t index =
          lit ? mark.color : image_.pixels[static_cast<std::size_t>(cell.y + y) * image_.width + x];
      const auto& color = colors[index & 15];
      cursor_pixels_.insert(cursor_pixels_.end(), color.begin(), color.end());
    }
  }
  page_.show_cursor(cursor_pixels_.data(), cell);
}

}  // namespace host
