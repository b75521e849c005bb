#include "host/terminal/front_buffer.h"

#include <algorithm>

namespace host {

namespace {

std::uint32_t value_of(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<std::uint32_t>(ch | attr << 8);
}

}  // namespace

std::vector<ScreenCell> FrontBuffer::changes(std::span<const std::uint8_t> page, int visible_rows,
                                             int visible_columns) const {
  visible_rows = std::clamp(visible_rows, 0, rows);
  visible_columns = std::clamp(visible_columns, 0, columns);
  std::vector<ScreenCell> changes;
  for (int row = 0; row < visible_rows; ++row) {
    for (int col = 0; col < visible_columns; ++col) {
      const auto at = static_cast<std::size_t>(row * columns + col);
      if (at * 2 + 1 >= page.size()) continue;
      const std::uint8_t ch = page[at * 2], attr = page[at * 2 + 1];
      if (cells_[at] != value_of(ch, attr)) changes.push_back({row, col, ch, attr});
    }
  }
  return changes;
}

std::optional<ScreenCell> FrontBuffer::at(int row, int col) const {
  if (!inside(row, col)) return std::nullopt;
  const std::uint32_t cell = cells_[static_cast<std::size_t>(row * columns + col)];
  if (cell == unknown) return std::nullopt;
  return ScreenCell{row, col, static_cast<std::uint8_t>(cell),
                    static_cast<std::uint8_t>(cell >> 8)};
}

void FrontBuffer::show(const ScreenCell& cell) {
  if (inside(cell.row, cell.col)) {
    cells_[static_cast<std::size_t>(cell.row * columns + cell.col)] = value_of(cell.ch, cell.attr);
  }
}

void FrontBuffer::forget() {
  cells_.fill(unknown);
}

void FrontBuffer::forget_row(int row) {
  if (!inside(row, 0)) return;
  const auto first = cells_.begin() + row * columns;
  std::fill(first, first + columns, unknown);
}

void FrontBuffer::forget_cell(int row, int col) {
  if (inside(row, col)) cells_[static_cast<std::size_t>(row * columns + col)] = unknown;
}

}  // namespace host
