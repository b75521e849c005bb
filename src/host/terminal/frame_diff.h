// The first step of drawing: which cells of the PC's displayed page differ
// from what the terminal shows. Only those are handed on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/bios_data_area.h"

namespace host {

class FrameDiff {
 public:
  struct Change {
    int row, col;
    std::uint8_t ch, attr;
    bool operator==(const Change&) const = default;
  };

  // The cells of `page` (80 x 25, character byte first) inside the first
  // `visible_rows` rows and `visible_columns` columns that differ from what
  // was last shown, row by row; they count as shown from now on.
  std::vector<Change> update(std::span<const std::uint8_t> page, int visible_rows,
                             int visible_columns);

  // The terminal's screen is lost (resize, resume, repaint): the next update
  // returns every visible cell.
  void invalidate() { valid_ = false; }
  // Something else covers `row` on the terminal: the next update returns
  // every visible cell of it.
  void forget_row(int row);

 private:
  static constexpr int rows = pc::video::rows, columns = pc::video::columns;
  std::array<std::uint16_t, rows * columns> shown_{};
  std::array<bool, rows> row_forgotten_{};
  bool valid_ = false;
  int shown_rows_ = 0, shown_columns_ = 0;
};

}  // namespace host
