/*
 * Compares the visible cells of a page with a remembered copy and returns those that differ,
 * updating the copy in the same pass, so a caller must draw everything returned.
 */
#include "host/terminal/frame_diff.h"

#include <algorithm>

namespace host {

std::vector<FrameDiff::Change> FrameDiff::update(std::span<const std::uint8_t> page,
                                                 int visible_rows, int visible_columns) {
  visible_rows = std::clamp(visible_rows, 0, rows);
  visible_columns = std::clamp(visible_columns, 0, columns);
  // Cells that come into view were never shown.
  if (visible_rows != shown_rows_ || visible_columns != shown_columns_) valid_ = false;

  std::vector<Change> changes;
  for (int row = 0; row < visible_rows; ++row) {
    const bool row_known = valid_ && !row_forgotten_[static_cast<std::size_t>(row)];
    row_forgotten_[static_cast<std::size_t>(row)] = false;
    for (int col = 0; col < visible_columns; ++col) {
      const auto offset = static_cast<std::size_t>((row * columns + col) * 2);
      // A page cut short yields no changes for its missing cells.
      if (offset + 1 >= page.size()) continue;
      const std::uint8_t ch = page[offset], attr = page[offset + 1];
      // Attribute in the high byte: 41h with attribute 07h is kept as 0741h.
      const auto cell = static_cast<std::uint16_t>(ch | (attr << 8));
      std::uint16_t& shown = shown_[static_cast<std::size_t>(row * columns + col)];
      if (row_known && shown == cell) continue;
      shown = cell;
      changes.push_back({row, col, ch, attr});
    }
  }
  valid_ = true;
  shown_rows_ = visible_rows;
  shown_columns_ = visible_columns;
  return changes;
}

// The mark stays until an update covers the row; a row outside the page is ignored.
void FrameDiff::forget_row(int row) {
  if (row >= 0 && row < rows) row_forgotten_[static_cast<std::size_t>(row)] = true;
}

}  // namespace host
