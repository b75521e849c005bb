#include "host/terminal/terminal_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "host/terminal/glyphs.h"
#include "pc/cp437.h"
#include "pc/utf8.h"

namespace host {

namespace {

constexpr int video_bold = 1, video_blink = 2, video_underline = 4, video_reverse = 8;
constexpr std::size_t unaffordable = std::numeric_limits<std::size_t>::max();

// A line-drawing letter as plain ASCII, where the terminal has no alternate
// set or lacks the letter in it.
char ascii_for_alternate(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case 'f':
      return '\'';
    case '0':
    case 'g':
    case 'h':
      return '#';
    case '~':
      return 'o';
    case ',':
    case 'y':
      return '<';
    case '+':
    case 'z':
      return '>';
    case '.':
      return 'v';
    case '-':
      return '^';
    case '{':
      return '*';
    case '}':
      return 'f';
    default:
      return '+';  // corners, tees, the cross, the diamond
  }
}

bool printable(char c) {
  return c >= 0x20 && c < 0x7F;
}

// The length of the well-formed UTF-8 character of two to four bytes at the
// start of `bytes`, if it is a printable one (U+00A0 and above, no
// surrogate); 0 otherwise.
std::size_t utf8_printable_length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = pc::utf8::length_of(lead);
  if (length < 2 || bytes.size() < length) return 0;
  if (!pc::utf8::second_byte_allowed(lead, static_cast<unsigned char>(bytes[1]))) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!pc::utf8::is_continuation(static_cast<unsigned char>(bytes[i]))) return 0;
  }
  // U+0080 to U+009F are the C1 controls: C2h and a second byte below A0h.
  if (lead == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0) return 0;
  return length;
}

// The settings a string of mode sequences makes (CSI [?] Pn;... h or l: each
// mode, set or reset; CSI ? Pn c, the Linux console's cursor shape: the
// shape), each as its private mark, final byte class and number; empty
// when the string holds anything else.
std::vector<std::string> mode_settings(std::string_view bytes) {
  std::vector<std::string> settings;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.substr(i, 2) != "\x1b[") return {};
    i += 2;
    const bool dec = i < bytes.size() && bytes[i] == '?';
    if (dec) ++i;
    const std::size_t params = i;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i >= bytes.size()) return {};
    const char final = bytes[i];
    const std::string_view list = bytes.substr(params, i - params);
    ++i;
    const std::string mark = dec ? "?" : "";
    if (final == 'c') {
      settings.push_back(mark + "c");
    } else if (final == 'h' || final == 'l') {
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(';', at), list.size());
        settings.push_back(mark + "m" + std::string(list.substr(at, end - at)));
        at = end + 1;
      }
    } else {
      return {};
    }
  }
  return settings;
}

// Whether `later` sets again everything `earlier` sets, so that `earlier`
// followed by `later` is `later` alone.
bool undoes(std::string_view later, std::string_view earlier) {
  const std::vector<std::string> before = mode_settings(earlier), after = mode_settings(later);
  if (before.empty() || after.empty()) return false;
  return std::all_of(before.begin(), before.end(), [&](const std::string& setting) {
    return std::find(after.begin(), after.end(), setting) != after.end();
  });
}

}  // namespace

TerminalEncoder::TerminalEncoder(TerminalCapabilities caps, pc::Adapter adapter, ColorDepth depth)
    : caps_(std::move(caps)), adapter_(adapter), depth_(depth) {
  build_styles();
  build_glyphs();
  set_cell_area();
  normal_before_very_visible_ = !undoes(caps_.cursor_very_visible, caps_.cursor_normal);
  forget();
}

void TerminalEncoder::build_glyphs() {
  const bool has_alternate_set = !caps_.enter_alternate_chars.empty();
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& glyph = glyphs_[static_cast<std::size_t>(ch)];
    if (caps_.utf8) {
      glyph = {pc::cp437_to_utf8(static_cast<std::uint8_t>(ch)), false};
      continue;
    }
    const FallbackGlyph fallback = fallback_glyph(static_cast<std::uint8_t>(ch));
    if (!fallback.alternate) {
      glyph = {std::string_view(&fallback.ch, 1), false};
      continue;
    }
    const char mapped = caps_.alternate_chars[static_cast<unsigned char>(fallback.ch) & 0x7F];
    if (has_alternate_set && printable(mapped)) {
      glyph = {std::string_view(&mapped, 1), true};
    } else {
      const char ascii = ascii_for_alternate(fallback.ch);
      glyph = {std::string_view(&ascii, 1), false};
    }
  }
  for (Glyph& blank : invisible_glyphs_) blank = {" ", false};
}

void TerminalEncoder::set_size(int rows, int columns) {
  rows = std::max(0, rows);
  columns = std::max(0, columns);
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  set_cell_area();
  shown_.forget();
}

void TerminalEncoder::set_cell_area() {
  cell_rows_ = std::min(rows_, pc::video::rows);
  cell_columns_ = std::min(columns_, pc::video::columns);
  scrolling_row_ = caps_.wraps_at_margin && !caps_.defers_wrap ? rows_ - 1 : -1;
}

void TerminalEncoder::forget() {
  cursor_row_ = cursor_col_ = -1;
  current_ = Rendition{};
  cursor_mode_ = cursor_unknown;
  shown_.forget();
}

void TerminalEncoder::build_styles() {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const auto a = static_cast<std::uint8_t>(attribute);
    const pc::CellStyle style =
        adapter_ == pc::Adapter::mono ? pc::mono_cell_style(a) : color_cell_style(a, depth_);
    styles_[a] = style;
    Rendition& r = renditions_[a];
    r.video = static_cast<std::int8_t>(
        (style.bold ? video_bold : 0) | (style.blink ? video_blink : 0) |
        (style.underline ? video_underline : 0) | (style.reverse ? video_reverse : 0));
    r.fg = static_cast<std::int8_t>(style.fg);
    r.bg = static_cast<std::int8_t>(style.bg);
    r.alternate = 0;
  }
}

pc::CellStyle TerminalEncoder::style_of(std::uint8_t attribute) const {
  return styles_[attribute];
}

std::string_view TerminalEncoder::make_address(int row, int col) {
  static thread_local std::string elsewhere;
  elsewhere = caps_.cursor_address(row, col);
  if (row < 0 || col < 0 || row >= kept_address_rows || col >= pc::video::columns ||
      elsewhere.size() > max_kept_address || address_pool_.size() > max_pool) {
    return elsewhere;
  }
  const auto start = static_cast<std::uint32_t>(address_pool_.size());
  address_pool_ += elsewhere;
  addresses_[static_cast<std::size_t>(row * pc::video::columns + col)] =
      start << 9 | static_cast<std::uint32_t>(elsewhere.size()) << 1 | 1;
  return elsewhere;
}

// The cheaper of cuf and cuf1 repeated, for `n` columns. Distances within
// the PC's width are made once; the size message on a wide terminal moves
// further, and those are made each time.
const TerminalEncoder::Forward& TerminalEncoder::forward(int n) {
  // The kept distances first: the thread-local one costs its guard at
  // every use.
  if (n < static_cast<int>(forwards_.size())) {
    Forward& kept = forwards_[static_cast<std::size_t>(n)];
    return kept.made ? kept : make_forward(n, kept);
  }
  static thread_local Forward further;
  return make_forward(n, further);
}

const TerminalEncoder::Forward& TerminalEncoder::make_forward(int n, Forward& move) {
  const std::size_t by_one = caps_.cursor_forward1.empty()
                                 ? unaffordable
                                 : caps_.cursor_forward1.size() * static_cast<std::size_t>(n);
  std::string cuf = caps_.cursor_forward ? caps_.cursor_forward(n) : std::string();
  if (caps_.cursor_forward && cuf.size() <= by_one) {
    move.cost = cuf.size();
    move.bytes = std::move(cuf);
  } else {
    move.cost = by_one;
    move.bytes.clear();
    for (int i = 0; i < n; ++i) move.bytes += caps_.cursor_forward1;
  }
  move.made = true;
  return move;
}

std::size_t TerminalEncoder::forward_cost(int n) {
  return forward(n).cost;
}

void TerminalEncoder::append_forward(std::string& out, int n) {
  out += forward(n).bytes;
}

// The bytes of re-printing the cells of `row` from column `from` up to `to`,
// or unaffordable when one of them is unknown, looks different from what is
// in force, or the whole costs `limit` or more.
std::size_t TerminalEncoder::gap_cost(int row, int from, int to, std::size_t limit) const {
  // Only the PC's cells are known; beyond them (the size message on a large
  // terminal) nothing can be printed again.
  std::size_t cost = 0;
  for (int col = from; col < to; ++col) {
    const std::optional<ScreenCell> cell = shown_.at(row, col);
    if (!cell) return unaffordable;
    const Glyph& glyph = glyph_of(cell->ch, cell->attr);
    if (!(rendition_of(cell->attr, glyph) == current_)) return unaffordable;
    cost += glyph.size;
    if (cost >= limit) return unaffordable;
  }
  return cost;
}

void TerminalEncoder::move_to(std::string& out, int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  enum { by_address, by_forward, by_return, by_reprint } how = by_address;
  std::size_t best = address(row, col).size();
  if (row == cursor_row_ && col > cursor_col_ && cursor_col_ >= 0) {
    const int gap = col - cursor_col_;
    if (const std::size_t ahead = forward_cost(gap); ahead < best) {
      how = by_forward;
      best = ahead;
    }
    const std::size_t reprint = gap_cost(row, cursor_col_, col, best);
    if (reprint < best) how = by_reprint;
  } else if (row == cursor_row_ && !caps_.carriage_return.empty()) {
    // Back along the row: to its start, and on from there (where the
    // terminal can move forward at all).
    const std::size_t ahead = col == 0 ? 0 : forward_cost(col);
    if (ahead != unaffordable && caps_.carriage_return.size() + ahead < best) how = by_return;
  }
  if (how == by_reprint) {
    for (int c = cursor_col_; c < col; ++c) {
      const ScreenCell cell = *shown_.at(row, c);
      out += glyph_of(cell.ch, cell.attr).text();
    }
  } else {
    // Some terminals cannot move in standout (or bold...) without garbling.
    if (!caps_.moves_in_standout && current_.video != 0) reset_rendition(out);
    switch (how) {
      case by_forward:
        append_forward(out, col - cursor_col_);
        break;
      case by_return:
        out += caps_.carriage_return;
        if (col > 0) append_forward(out, col);
        break;
      default:
        out += address(row, col);
        break;
    }
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

// sgr0, which turns every attribute off; colours go back to the terminal's
// own with it (as on every terminal that has colours) and, where nothing was
// known, through op as well, unless both colours are set right after
// (`colors_follow`), which would undo it.
void TerminalEncoder::reset_rendition(std::string& out, bool colors_follow) {
  const bool colors_unknown = current_.fg == -2 || current_.bg == -2;
  out += caps_.exit_attributes;
  if (colors_unknown && !colors_follow) out += caps_.original_colors;
  current_ = {0, -1, -1, 0};
}

void TerminalEncoder::switch_to(std::string& out, const Rendition& want) {
  if (current_ == want) return;
  const bool unknown =
      current_.video < 0 || current_.fg == -2 || current_.bg == -2 || current_.alternate < 0;
  if (unknown || (current_.video & ~want.video) != 0) {
    reset_rendition(out, want.fg >= 0 && want.bg >= 0);
  }
  const int on = want.video & ~current_.video;
  if (on & video_bold) out += caps_.bold;
  if (on & video_blink) out += caps_.blink;
  if (on & video_underline) out += caps_.underline;
  if (on & video_reverse) out += caps_.reverse;
  // op takes both colours back to the terminal's own.
  if ((want.fg < 0 && current_.fg >= 0) || (want.bg < 0 && current_.bg >= 0)) {
    out += caps_.original_colors;
    current_.fg = current_.bg = -1;
  }
  if (want.fg >= 0 && want.fg != current_.fg) {
    out += caps_.foreground[static_cast<std::size_t>(want.fg & 15)];
  }
  if (want.bg >= 0 && want.bg != current_.bg) {
    out += caps_.background[static_cast<std::size_t>(want.bg & 7)];
  }
  if (want.alternate != current_.alternate) {
    out += want.alternate ? caps_.enter_alternate_chars : caps_.exit_alternate_chars;
  }
  current_ = want;
}

void TerminalEncoder::put_cell(std::string& out, int row, int col, std::uint8_t ch,
                               std::uint8_t attribute) {
  if (static_cast<unsigned>(row) >= static_cast<unsigned>(cell_rows_) ||
      static_cast<unsigned>(col) >= static_cast<unsigned>(cell_columns_)) {
    return;
  }
  // Without the deferred wrap, a character in the last cell scrolls the
  // screen: that cell is left as it is, never shown.
  if (row == scrolling_row_ && col == columns_ - 1) {
    shown_.forget_cell(row, col);
    return;
  }
  if (row != cursor_row_ || col != cursor_col_) move_to(out, row, col);
  const Glyph& glyph = glyph_of(ch, attribute);
  Rendition want = renditions_[attribute];
  want.alternate = glyph.alternate ? 1 : 0;
  if (!(want == current_)) switch_to(out, want);
  if (glyph.size == 1) {
    out.push_back(glyph.bytes[0]);
  } else {
    out.append(glyph.bytes.data(), glyph.size);
  }
  shown_.show({row, col, ch, attribute});
  cursor_col_ = col + 1;
  // At the right margin the terminal's idea of the cursor varies (waiting
  // to wrap, wrapped, or staying): the next motion is an address.
  if (cursor_col_ >= columns_) cursor_row_ = cursor_col_ = -1;
}

void TerminalEncoder::set_cursor_mode(std::string& out, int mode) {
  if (mode == cursor_mode_) return;
  switch (mode) {
    case cursor_hidden:
      out += caps_.cursor_invisible;
      break;
    case cursor_underline:
      out += caps_.cursor_normal;
      break;
    default:
      // Some terminals' "very visible" sequence does not show a hidden
      // cursor (screen's and tmux's), so the normal one comes first, unless
      // the very visible one sets all it sets (xterm's); a terminal without
      // one keeps the normal cursor.
      if (cursor_mode_ != cursor_underline && normal_before_very_visible_) {
        out += caps_.cursor_normal;
      }
      out += caps_.cursor_very_visible;
      break;
  }
  cursor_mode_ = mode;
}

std::string TerminalEncoder::clear() {
  std::string out = normal_rendition();
  out += caps_.clear_screen;
  shown_.forget();
  cursor_row_ = cursor_col_ = caps_.clear_screen.empty() ? -1 : 0;
  return out;
}

std::string TerminalEncoder::cells(std::span<const ScreenCell> changes) {
  std::string out;
  put_cells(out, changes);
  return out;
}

void TerminalEncoder::put_cells(std::string& out, std::span<const ScreenCell> changes) {
  for (std::size_t first = 0; first < changes.size();) {
    std::size_t end = first;
    while (end < changes.size() && changes[end].row == changes[first].row) ++end;
    put_row(out, changes.subspan(first, end - first));
    first = end;
  }
}

// The changes one after another. A cell that continues where the cursor
// stands, in the rendition in force, short of the right margin, is what
// put_cell makes of it (its glyph, nothing before it): such runs, most of
// a repaint and a register's digits, are taken here cell by cell without
// the motions and renditions put_cell weighs.
void TerminalEncoder::put_in_order(std::string& out, std::span<const ScreenCell> changes) {
  put_runs(
      out, changes, changes.size(), [](std::size_t k) { return k; }, unaffordable);
}

// The `count` changes at(0), at(1)... one after another as above, given up
// once `out` holds `limit` bytes or more.
template <typename At>
void TerminalEncoder::put_runs(std::string& out, std::span<const ScreenCell> changes,
                               std::size_t count, At at, std::size_t limit) {
  std::array<char, 128> glyphs;
  for (std::size_t k = 0; k < count && out.size() < limit;) {
    const ScreenCell& first = changes[at(k++)];
    put_cell(out, first.row, first.col, first.ch, first.attr);
    std::size_t held = 0;
    for (; k < count; ++k) {
      const ScreenCell& c = changes[at(k)];
      if (c.row != cursor_row_ || c.col != cursor_col_ || c.col >= cell_columns_ ||
          c.col >= columns_ - 1) {
        break;
      }
      const Glyph& glyph = glyph_of(c.ch, c.attr);
      Rendition want = renditions_[c.attr];
      want.alternate = glyph.alternate ? 1 : 0;
      if (!(want == current_)) break;
      // All four bytes copied, whatever the glyph's size: one move, not a
      // copy of a length known only here.
      if (held + glyph.bytes.size() > glyphs.size()) {
        out.append(glyphs.data(), held);
        held = 0;
      }
      std::memcpy(glyphs.data() + held, glyph.bytes.data(), glyph.bytes.size());
      held += glyph.size;
      shown_.show(c);
      ++cursor_col_;
    }
    if (held > 0) out.append(glyphs.data(), held);
  }
}

// The changes of one row, in the cheaper of two orders: left to right; or
// one pass along the row for each rendition (the one in force first), which
// saves a colour change wherever renditions alternate (a 256-colour change
// costs 11 bytes, a jump along the row 4). Where each rendition's cells lie
// together and the one in force comes first (or is not among them), the
// two orders are the same, and the row is sent once.
void TerminalEncoder::put_row(std::string& out, std::span<const ScreenCell> changes) {
  const int row = changes.empty() ? -1 : changes.front().row;
  if (changes.size() < 3 || row < 0 || row >= FrontBuffer::rows) {
    put_in_order(out, changes);
    return;
  }
  // The row's renditions in the order they first come, and each cell's.
  std::vector<Rendition>& renditions = row_renditions_;
  std::vector<std::size_t>& pass_of = row_cell_passes_;
  renditions.clear();
  pass_of.clear();
  bool grouped = true;
  for (const ScreenCell& c : changes) {
    const Rendition r = rendition_of(c.ch, c.attr);
    if (!pass_of.empty() && renditions[pass_of.back()] == r) {
      pass_of.push_back(pass_of.back());
      continue;
    }
    const auto pass = static_cast<std::size_t>(std::find(renditions.begin(), renditions.end(), r) -
                                               renditions.begin());
    if (pass == renditions.size()) {
      renditions.push_back(r);
    } else {
      grouped = false;
    }
    pass_of.push_back(pass);
  }
  const auto in_force = std::find(renditions.begin(), renditions.end(), current_);
  if (renditions.size() < 2 ||
      (grouped && (in_force == renditions.begin() || in_force == renditions.end()))) {
    put_in_order(out, changes);
    return;
  }
  const int row_before = cursor_row_, col_before = cursor_col_;
  const Rendition rendition_before = current_;
  // Each order, tried from the same terminal: what the cells showed before
  // is what the second may print again along a gap. The one sent leaves
  // every cell shown as the changes have it.
  const FrontBuffer::Row shown_before = shown_.row(row);
  std::string& in_order = row_in_order_;
  in_order.clear();
  put_in_order(in_order, changes);
  const int row_after = cursor_row_, col_after = cursor_col_;
  const Rendition rendition_after = current_;
  const FrontBuffer::Row shown_after = shown_.row(row);

  // The cells sorted by pass (the rendition in force first, then the others
  // as they first come), each pass left to right: a pass walks its own
  // cells, not the row.
  const std::size_t first_pass = static_cast<std::size_t>(in_force - renditions.begin());
  const auto rank = [&](std::size_t pass) {
    if (first_pass == renditions.size()) return pass;
    return pass == first_pass ? 0 : pass < first_pass ? pass + 1 : pass;
  };
  std::vector<std::size_t>& ends = row_pass_ends_;
  ends.assign(renditions.size() + 1, 0);
  for (const std::size_t pass : pass_of) ++ends[rank(pass) + 1];
  for (std::size_t p = 1; p < ends.size(); ++p) ends[p] += ends[p - 1];
  std::vector<std::size_t>& by_pass = row_by_pass_;
  by_pass.resize(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) by_pass[ends[rank(pass_of[i])]++] = i;
  // Each end was moved to the next pass's start; the ends are those.

  cursor_row_ = row_before;
  cursor_col_ = col_before;
  current_ = rendition_before;
  shown_.restore(row, shown_before);
  // The second order is given up as soon as it is no shorter.
  std::string& by_rendition = row_by_rendition_;
  by_rendition.clear();
  for (std::size_t pass = 0, start = 0;
       pass < renditions.size() && by_rendition.size() < in_order.size(); ++pass) {
    const std::size_t end = ends[pass];
    put_runs(
        by_rendition, changes, end - start, [&](std::size_t k) { return by_pass[start + k]; },
        in_order.size());
    start = end;
  }
  if (by_rendition.size() < in_order.size()) {
    out += by_rendition;
  } else {
    out += in_order;
    cursor_row_ = row_after;
    cursor_col_ = col_after;
    current_ = rendition_after;
    shown_.restore(row, shown_after);
  }
}

std::string TerminalEncoder::update(std::span<const ScreenCell> changes,
                                    const pc::Machine::Cursor& cursor) {
  std::string out;
  update(out, changes, cursor);
  return out;
}

void TerminalEncoder::update(std::string& out, std::span<const ScreenCell> changes,
                             const pc::Machine::Cursor& cursor) {
  // A cursor that starts in the upper half of the cell is a block (the entry
  // shape 0-13), lower ones an underline (the adapters' defaults 6-7, 11-12).
  int mode = !cursor.visible                  ? cursor_hidden
             : cursor.start <= cursor.end / 2 ? cursor_block
                                              : cursor_underline;
  if (cursor.row < 0 || cursor.col < 0 || cursor.row >= rows_ || cursor.col >= columns_) {
    mode = cursor_hidden;
  }
  // Hidden before the cells are drawn, shown once it stands in its place.
  if (mode == cursor_hidden) set_cursor_mode(out, mode);
  put_cells(out, changes);
  if (mode != cursor_hidden) {
    move_to(out, cursor.row, cursor.col);
    set_cursor_mode(out, mode);
  } else if (caps_.cursor_invisible.empty()) {
    // A terminal that cannot hide its cursor shows it where it hides
    // nothing: beside the PC's screen, on the key bar's free last column,
    // or in the PC's last cell, which the window leaves blank.
    if (columns_ > pc::video::columns) {
      move_to(out, 0, pc::video::columns);
    } else if (rows_ > pc::video::rows) {
      move_to(out, pc::video::rows, columns_ - 1);
    } else {
      move_to(out, std::min(rows_, pc::video::rows) - 1, pc::video::columns - 1);
    }
  }
}

std::string TerminalEncoder::text(int row, int col, std::string_view plain, int* columns,
                                  int most) {
  std::string out;
  move_to(out, row, col);
  switch_to(out, {0, -1, -1, 0});
  // The text ends at the right margin; where a character in the last cell
  // would scroll the screen, before that cell.
  const bool last_cell_scrolls = caps_.wraps_at_margin && !caps_.defers_wrap && row == rows_ - 1;
  const int room = std::min(most, columns_ - col - (last_cell_scrolls ? 1 : 0));
  int written = 0;
  for (std::size_t i = 0; i < plain.size() && written < room; ++written) {
    const std::size_t length = caps_.utf8 ? utf8_printable_length(plain.substr(i)) : 0;
    if (length > 0) {
      out.append(plain.substr(i, length));
      i += length;
    } else {
      out += printable(plain[i]) ? plain[i] : '?';
      ++i;
    }
  }
  if (columns) *columns = written;
  // The PC's cells of the row are no longer known (the text covers them,
  // and whatever clears the rest of the row after it), nor is the cursor
  // when the text reaches the margin.
  shown_.forget_row(row);
  cursor_col_ = col + written;
  if (cursor_col_ >= columns_) cursor_row_ = cursor_col_ = -1;
  return out;
}

std::string TerminalEncoder::flowing(std::span<const std::uint8_t> cells) {
  std::string out;
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
    switch_to(out, rendition_of(cells[i], cells[i + 1]));
    out += glyph_of(cells[i], cells[i + 1]).text();
  }
  cursor_row_ = cursor_col_ = -1;
  return out;
}

std::string TerminalEncoder::advance(int n) {
  std::string out;
  if (n <= 0) return out;
  if (forward_cost(n) != unaffordable) {
    append_forward(out, n);
  } else {
    out.append(static_cast<std::size_t>(n), ' ');
  }
  if (cursor_col_ >= 0) cursor_col_ += n;
  return out;
}

std::string TerminalEncoder::hide_cursor() {
  std::string out;
  set_cursor_mode(out, cursor_hidden);
  return out;
}

std::string TerminalEncoder::given_back(int row) const {
  return caps_.exit_alternate_chars + caps_.exit_attributes + caps_.original_colors +
         caps_.cursor_normal + caps_.cursor_address(row, 0);
}

std::string TerminalEncoder::normal_rendition() {
  std::string out;
  if (current_.alternate != 0) out += caps_.exit_alternate_chars;
  out += caps_.exit_attributes;
  out += caps_.original_colors;
  current_ = {0, -1, -1, 0};
  return out;
}

}  // namespace host
