// The first step of drawing: which cells of the PC's displayed page differ
// from what the terminal shows. Only those are handed on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

class FrameDiff {
 public:
  static constexpr int rows = 25, columns = 80;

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

 private:
  std::array<std::uint16_t, rows * columns> shown_{};
  bool valid_ = false;
  int shown_rows_ = 0, shown_columns_ = 0;
};

}  // namespace host
