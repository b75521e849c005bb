/*
 * Finds the cells of a page that differ from what is recorded as shown, and saves, restores and
 * forgets that record. A cell's recorded bytes count only while its known flag is set, and each
 * row's count of unknown cells must agree with its flags, since the diff relies on the count alone
 * to choose its fast path.
 */
#include "host/terminal/front_buffer.h"

#include <algorithm>
#include <cstring>

namespace host {

std::vector<ScreenCell> FrontBuffer::changes(std::span<const std::uint8_t> page, int visible_rows,
                                             int visible_columns) const {
  std::vector<ScreenCell> found;
  changes(page, visible_rows, visible_columns, found);
  return found;
}

void FrontBuffer::changes(std::span<const std::uint8_t> page, int visible_rows, int visible_columns,
                          std::vector<ScreenCell>& changes) const {
  visible_rows = std::clamp(visible_rows, 0, rows);
  visible_columns = std::clamp(visible_columns, 0, columns);
  const auto row_bytes = static_cast<std::size_t>(visible_columns) * 2;
  changes.clear();
  for (int row = 0; row < visible_rows; ++row) {
    const std::size_t first = index(row, 0) * 2;
    const bool whole = first + row_bytes <= page.size();
    // One unknown cell rules out the memcmp: its old bytes may equal the page's though the
    // terminal no longer shows them, and the cell would be missed.
    const bool all_known = unknown_in_row_[static_cast<std::size_t>(row)] == 0;
    const std::uint8_t* now = page.data() + first;
    const std::uint8_t* was = bytes_.data() + first;
    if (whole && all_known) {
      if (std::memcmp(now, was, row_bytes) == 0) continue;
      // Four cells at a time, and those that differ one by one.
      constexpr int step = 4;
      for (int col = 0; col < visible_columns; col += step) {
        const int end = std::min(col + step, visible_columns);
        const auto bytes = static_cast<std::size_t>(col) * 2;
        // A last group of fewer than four goes cell by cell: with 79 visible columns the group at
        // 76 ends at 79, and comparing eight bytes would take in the hidden column 79.
        if (end - col == step && std::memcmp(now + bytes, was + bytes, step * 2) == 0) continue;
        for (int c = col; c < end; ++c) {
          const auto at = static_cast<std::size_t>(c) * 2;
          if (now[at] != was[at] || now[at + 1] != was[at + 1]) {
            changes.push_back({row, c, now[at], now[at + 1]});
          }
        }
      }
      continue;
    }
    for (int col = 0; col < visible_columns; ++col) {
      const std::size_t at = index(row, col);
      // A page that ends early has no bytes for this cell, so it is not reported, known or not.
      if (at * 2 + 1 >= page.size()) continue;
      const std::uint8_t ch = page[at * 2], attr = page[at * 2 + 1];
      if (!known_[at] || bytes_[at * 2] != ch || bytes_[at * 2 + 1] != attr) {
        changes.push_back({row, col, ch, attr});
      }
    }
  }
}

FrontBuffer::Row FrontBuffer::row(int row) const {
  Row saved;
  const std::size_t first = index(row, 0);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(first * 2), columns * 2,
              saved.bytes.begin());
  std::copy_n(known_.begin() + static_cast<std::ptrdiff_t>(first), columns, saved.known.begin());
  // The count travels with the flags, so that restore puts back a matching pair without counting
  // again.
  saved.unknown = unknown_in_row_[static_cast<std::size_t>(row)];
  return saved;
}

void FrontBuffer::restore(int row, const Row& saved) {
  const std::size_t first = index(row, 0);
  std::copy(saved.bytes.begin(), saved.bytes.end(),
            bytes_.begin() + static_cast<std::ptrdiff_t>(first * 2));
  std::copy(saved.known.begin(), saved.known.end(),
            known_.begin() + static_cast<std::ptrdiff_t>(first));
  unknown_in_row_[static_cast<std::size_t>(row)] = saved.unknown;
}

void FrontBuffer::forget() {
  // Only the flags are cleared; the old bytes stay and are ignored until show overwrites them.
  known_.fill(false);
  unknown_in_row_.fill(columns);
}

void FrontBuffer::forget_row(int row) {
  if (!inside(row, 0)) return;
  std::fill_n(known_.begin() + static_cast<std::ptrdiff_t>(index(row, 0)), columns, false);
  unknown_in_row_[static_cast<std::size_t>(row)] = columns;
}

void FrontBuffer::forget_cell(int row, int col) {
  // set_known changes the row's count only when the flag flips, so forgetting a cell twice counts
  // it once.
  if (inside(row, col)) set_known(index(row, col), row, false);
}

}  // namespace host
