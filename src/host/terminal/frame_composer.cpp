#include "host/terminal/frame_composer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/terminal/key_bar.h"
#include "host/terminal/size_message.h"

namespace host {

namespace {

constexpr int pc_rows = pc::video::rows, pc_columns = pc::video::columns;

bool is_blank(std::uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// A cell that looks like the terminal's own empty screen: nothing to print
// at the end of a row.
bool looks_empty(std::uint8_t ch, const pc::CellStyle& style) {
  return (style.invisible || is_blank(ch)) && !style.reverse && !style.underline && style.bg <= 0;
}

}  // namespace

FrameComposer::FrameComposer(TerminalCapabilities caps, FrameStrings strings, pc::Adapter adapter,
                             ColorDepth depth)
    : utf8_(caps.utf8),
      wraps_last_cell_(caps.wraps_at_margin && !caps.defers_wrap),
      carriage_return_(caps.carriage_return.empty() ? "\r" : caps.carriage_return),
      encoder_(std::move(caps), adapter, depth),
      strings_(std::move(strings)) {
  // A whole screen of changes at once, the first frame's, without growing.
  changes_.reserve(static_cast<std::size_t>(pc_rows * pc_columns));
}

void FrameComposer::set_size(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  encoder_.set_size(rows, columns);
  repaint();
}

// The clear that starts the next frame forgets the cells shown.
void FrameComposer::repaint() {
  must_clear_ = true;
}

void FrameComposer::forget() {
  repaint();
  encoder_.forget();
  bar_shown_.reset();
  legend_shown_.clear();
  hint_shown_.reset();
  title_shown_.reset();
}

bool FrameComposer::has_key_bar() const {
  return rows_ > pc_rows && columns_ >= min_columns;
}

FrameComposer::MessagePlace FrameComposer::message_place() const {
  if (has_key_bar()) return MessagePlace::key_bar;
  if (!strings_.title_start.empty()) return MessagePlace::title;
  return MessagePlace::over_screen;
}

// The PC's bottom row as the terminal shows it: the 25th, or on a terminal
// of 24 rows the 24th.
int FrameComposer::bottom_row() const {
  return std::min(rows_, pc_rows) - 1;
}

std::string FrameComposer::compose(const Frame& frame) {
  set_size(frame.rows, frame.columns);
  const MessagePlace place = message_place();
  const std::string_view in_title = place == MessagePlace::title ? frame.message : "";
  std::string out;
  if (rows_ < min_rows || columns_ < min_columns) {
    out += title(in_title.empty() ? frame.title : in_title);
    if (showing_size_message_ && !must_clear_) return out;
    showing_size_message_ = true;
    must_clear_ = false;
    bar_shown_.reset();
    legend_shown_.clear();
    hint_shown_.reset();
    return out + size_message(encoder_, rows_, columns_, min_rows, min_columns);
  }
  if (must_clear_ || showing_size_message_) {
    out += encoder_.clear();
    must_clear_ = showing_size_message_ = false;
    bar_shown_.reset();
    legend_shown_.clear();
    hint_shown_.reset();
  }
  out += title(in_title.empty() ? frame.title : in_title);
  if (place == MessagePlace::key_bar) {
    out += key_bar(frame.message, frame.bar);
    out += legend(frame.legend);
  }

  std::vector<ScreenCell>& changes = changes_;
  encoder_.shown().changes(frame.page, std::min(rows_, pc_rows), std::min(columns_, pc_columns),
                           changes);
  pc::Machine::Cursor cursor = frame.cursor;
  if (place == MessagePlace::over_screen && !frame.message.empty()) {
    // The row under the message is the message's until it ends; then the
    // PC's cells, which the message's text left not shown, are sent again.
    const int row = bottom_row();
    std::erase_if(changes, [&](const ScreenCell& c) { return c.row == row; });
    if (cursor.row == row) cursor.visible = false;
    // A cursor to be hidden is hidden before anything is drawn over it.
    if (!cursor.visible) out += encoder_.hide_cursor();
    out += hint_over_screen(frame.message);
  } else {
    hint_shown_.reset();
  }
  // Room for a screen's worth of cells at once: a repaint's frame grows no
  // string by doubling.
  out.reserve(out.size() + changes.size() * 2 + 64);
  encoder_.update(out, changes, cursor);
  return out;
}

// `text` at the start of `row` in the terminal's own colours, in at most
// `room` columns as the encoder shows them (a byte it cannot show takes a
// column as '?', so counting the text's characters falls short); the rest
// of the row blank, by el where the terminal has it, else, with `pad`, by
// blanks up to `room` (the row may hold an earlier text).
std::string FrameComposer::row_text(int row, std::string_view text, int room, bool pad) {
  int written = 0;
  std::string out = encoder_.text(row, 0, text, &written, room);
  if (!strings_.clear_to_eol.empty()) {
    out += strings_.clear_to_eol;
  } else if (pad && written < room) {
    out += encoder_.text(row, written, std::string(std::size_t(room - written), ' '));
  }
  return out;
}

// The key bar (or what is true now), or the message said, on the first row below the PC's
// screen; the rest of the row blank. The last column stays empty: a
// character there may scroll the screen.
std::string FrameComposer::key_bar(std::string_view message, std::string_view bar) {
  const int room = columns_ - 1;
  // The keys to know, made once for the terminal's width.
  if (room != bar_text_room_) {
    bar_text_ = key_bar_text(room);
    bar_text_room_ = room;
  }
  const std::string_view wanted = !message.empty() ? message : bar.empty() ? bar_text_ : bar;
  // A text shown whole is its own fit: most frames end here, cutting and
  // copying nothing.
  if (bar_shown_ == wanted) return "";
  const std::string_view text = fit_text(wanted, room);
  if (bar_shown_ == text) return "";
  std::string out = row_text(pc_rows, text, room, bar_shown_.has_value());
  bar_shown_.emplace(text);
  return out;
}

// The legend on the rows below the key bar, where there are rows for all
// of it; each row drawn only when its text changes.
std::string FrameComposer::legend(std::span<const std::string> lines) {
  if (!legend_fits(rows_, columns_, lines.size())) return "";
  legend_shown_.resize(lines.size());
  const int room = columns_ - 1;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (legend_shown_[i] == lines[i]) continue;  // shown whole already
    const std::string_view text = fit_text(lines[i], room);
    if (legend_shown_[i] == text) continue;
    out += row_text(pc_rows + 1 + static_cast<int>(i), text, room, !legend_shown_[i].empty());
    legend_shown_[i] = text;
  }
  return out;
}

// The message over the PC's bottom row, the rest of the PC's row blank.
std::string FrameComposer::hint_over_screen(std::string_view message) {
  const std::string_view text = fit_text(message, pc_columns);
  if (hint_shown_ == text) return "";
  std::string out = row_text(bottom_row(), text, pc_columns, true);
  hint_shown_.emplace(text);
  return out;
}

std::string FrameComposer::clear_key_bar() {
  if (!bar_shown_) return "";
  bar_shown_.reset();
  if (!has_key_bar()) return "";
  const std::string blank(std::size_t(columns_ - 1), ' ');
  std::string out = encoder_.normal_rendition();
  const int last = pc_rows + static_cast<int>(legend_shown_.size());
  legend_shown_.clear();
  for (int row = pc_rows; row <= last; ++row) {
    if (strings_.clear_to_eol.empty()) {
      out += encoder_.text(row, 0, blank);
    } else {
      // Only the motion of a text that writes nothing, then the clear.
      out += encoder_.text(row, 0, "") + strings_.clear_to_eol;
    }
  }
  return out;
}

// The terminal's title, sent only when it changes; a control byte, and
// beyond ASCII where the locale does not show UTF-8, shows as '?'.
std::string FrameComposer::title(std::string_view wanted) {
  if (strings_.title_start.empty() || title_shown_ == wanted) return "";
  title_shown_ = std::string(wanted);
  std::string out = strings_.title_start;
  for (char c : wanted) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8_) ? '?' : c;
  }
  return out + strings_.title_end;
}

std::string FrameComposer::picture_lines(std::span<const std::uint8_t> page,
                                         const pc::Machine::Cursor& cursor, bool from_top) {
  constexpr auto row_bytes = static_cast<std::size_t>(pc_columns * 2);
  if (page.size() < row_bytes * pc_rows) return "";
  // A line that fills the terminal's width wraps at once on a terminal
  // without the deferred wrap: one cell less there.
  const int width = std::min(pc_columns, columns_ - (wraps_last_cell_ ? 1 : 0));
  std::array<int, pc_rows> ends{};
  int lines = std::clamp(cursor.row, 0, pc_rows);
  for (int row = 0; row < pc_rows; ++row) {
    for (int col = 0; col < width; ++col) {
      const std::size_t at = static_cast<std::size_t>(row) * row_bytes + std::size_t(col) * 2;
      if (!looks_empty(page[at], encoder_.style_of(page[at + 1]))) ends[std::size_t(row)] = col + 1;
    }
    if (ends[std::size_t(row)] > 0) lines = std::max(lines, row + 1);
  }
  encoder_.forget();
  encoder_.set_own_background(true);
  std::string out = from_top ? encoder_.clear() : encoder_.normal_rendition();
  for (int row = 0; row < lines; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * row_bytes;
    out += encoder_.flowing(page.subspan(at, std::size_t(ends[std::size_t(row)]) * 2));
    out += encoder_.normal_rendition();
    out += carriage_return_ + "\n";
  }
  if (cursor.row == lines)
    out += encoder_.advance(std::clamp(cursor.col, 0, std::max(0, width - 1)));
  encoder_.set_own_background(false);
  encoder_.forget();
  return out;
}

}  // namespace host
