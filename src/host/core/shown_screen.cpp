/*
 * Finds what to redraw by comparing the page, cursor and blink phase with those kept from the last
 * update(), then keeps the new ones for the next comparison. The first update, or one after
 * forget(), reports the whole screen. The page must hold at least rows * columns * 2 bytes.
 */
#include "host/core/shown_screen.h"

#include <algorithm>

namespace host {

namespace {

bool same_cursor(const pc::Machine::Cursor& a, const pc::Machine::Cursor& b) {
  return a.row == b.row && a.col == b.col && a.start == b.start && a.end == b.end &&
         a.visible == b.visible;
}

}  // namespace

bool ShownScreen::any_blinking(std::span<const std::uint8_t> page) {
  for (std::size_t i = 1; i < page.size(); i += 2) {
    if (page[i] & 0x80) return true;
  }
  return false;
}

ShownScreen::Change ShownScreen::update(std::span<const std::uint8_t> page,
                                        const pc::Machine::Cursor& cursor, bool text_on) {
  Change change;
  if (!shown_any_) {
    change.cells = {0, 0, rows - 1, columns - 1};
    change.cursor_changed = true;
  } else {
    change.cursor_changed = !same_cursor(cursor, cursor_);
    const bool blink_turned = text_on != text_on_;
    CellRect& r = change.cells;
    // Starts inside out, so that the first changed cell sets all four edges: changes at row 2,
    // column 5 and row 4, column 1 give rows 2-4, columns 1-5.
    r = {rows, columns, -1, -1};
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < columns; ++col) {
        const std::size_t at = static_cast<std::size_t>(row * columns + col) * 2;
        const bool differs = page[at] != cells_[at] || page[at + 1] != cells_[at + 1];
        const bool blinks = blink_turned && ((page[at + 1] | cells_[at + 1]) & 0x80);
        if (!differs && !blinks) continue;
        r.top = std::min(r.top, row);
        r.bottom = std::max(r.bottom, row);
        r.left = std::min(r.left, col);
        r.right = std::max(r.right, col);
      }
    }
    // No cell changed: the inside-out start gives way to the default empty rectangle.
    if (r.bottom < 0) r = CellRect{};
  }
  std::copy_n(page.begin(), cells_.size(), cells_.begin());
  cursor_ = cursor;
  text_on_ = text_on;
  shown_any_ = true;
  return change;
}

}  // namespace host
