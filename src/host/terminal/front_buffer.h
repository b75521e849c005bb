// What the terminal shows of the PC's screen: the one front buffer that the
// displayed page is diffed against. The diff hands on only the cells that
// differ; the encoder, which alone writes to the terminal, records here each
// cell as it sends it and reads here what a stretch of a row shows already.
// A cell not known (never sent, or lost since) differs from every cell.
//
// The cells are kept as the page keeps them, so that a row whose cells are
// all known is compared with the page's in one memcmp: a keystroke changes
// a few rows, and only those are looked at cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/bios_data_area.h"

namespace host {

// A cell of the PC's screen at its place, in four bytes: a frame's changes
// are kept in room for the whole screen, which the first frame fills.
struct ScreenCell {
  ScreenCell() = default;
  // The place as ints; one that does not fit (far off the PC's screen)
  // becomes -1, off it still.
  ScreenCell(int row, int col, std::uint8_t ch, std::uint8_t attr)
      : row(place(row)), col(place(col)), ch(ch), attr(attr) {}
  bool operator==(const ScreenCell&) const = default;

  std::int8_t row = 0, col = 0;
  std::uint8_t ch = 0, attr = 0;

 private:
  static std::int8_t place(int at) {
    return static_cast<std::int8_t>(at >= INT8_MIN && at <= INT8_MAX ? at : -1);
  }
};
static_assert(pc::video::rows <= INT8_MAX && pc::video::columns <= INT8_MAX);

class FrontBuffer {
 public:
  static constexpr int rows = pc::video::rows, columns = pc::video::columns;

  // Nothing is known at first.
  FrontBuffer() { forget(); }

  // The cells of `page` (80 x 25, character byte first) inside the first
  // `visible_rows` rows and `visible_columns` columns that differ from what
  // the terminal shows, row by row.
  std::vector<ScreenCell> changes(std::span<const std::uint8_t> page, int visible_rows,
                                  int visible_columns) const;
  // The same into `changes` (emptied first), whose room a caller keeps from
  // frame to frame.
  void changes(std::span<const std::uint8_t> page, int visible_rows, int visible_columns,
               std::vector<ScreenCell>& changes) const;

  // What the terminal shows at a place of the PC's screen; nothing where
  // that is not known or the place is outside it.
  std::optional<ScreenCell> at(int row, int col) const {
    if (!inside(row, col)) return std::nullopt;
    const std::size_t at = index(row, col);
    if (!known_[at]) return std::nullopt;
    return ScreenCell{row, col, bytes_[at * 2], bytes_[at * 2 + 1]};
  }
  // The terminal shows `cell` now. Inline: the encoder records every cell
  // it sends.
  void show(const ScreenCell& cell) {
    if (!inside(cell.row, cell.col)) return;
    const std::size_t at = index(cell.row, cell.col);
    bytes_[at * 2] = cell.ch;
    bytes_[at * 2 + 1] = cell.attr;
    set_known(at, cell.row, true);
  }

  // A row's cells and what is known of them, to be put back as they were
  // (the encoder tries two orders of a row's changes from the same start).
  struct Row {
    std::array<std::uint8_t, columns * 2> bytes;
    std::array<bool, columns> known;
    std::uint8_t unknown;
  };
  // `row` must lie inside the PC's screen.
  Row row(int row) const;
  void restore(int row, const Row& saved);

  // What the terminal shows is lost: the whole screen (start, resume, a
  // clear, a resize), a row that the host's own text covers, or a cell.
  void forget();
  void forget_row(int row);
  void forget_cell(int row, int col);

 private:
  static bool inside(int row, int col) {
    return row >= 0 && col >= 0 && row < rows && col < columns;
  }
  static std::size_t index(int row, int col) {
    return static_cast<std::size_t>(row * columns + col);
  }
  void set_known(std::size_t at, int row, bool known) {
    if (known_[at] == known) return;
    known_[at] = known;
    std::uint8_t& unknown = unknown_in_row_[static_cast<std::size_t>(row)];
    unknown = static_cast<std::uint8_t>(known ? unknown - 1 : unknown + 1);
  }

  // Character and attribute byte of each cell, as in the page.
  std::array<std::uint8_t, rows * columns * 2> bytes_{};
  std::array<bool, rows * columns> known_{};
  // How many cells of each row are not known.
  std::array<std::uint8_t, rows> unknown_in_row_{};
};

}  // namespace host
