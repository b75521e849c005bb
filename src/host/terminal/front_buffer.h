// What the terminal shows of the PC's screen: the one front buffer that the
// displayed page is diffed against. The diff hands on only the cells that
// differ; the encoder, which alone writes to the terminal, records here each
// cell as it sends it and reads here what a stretch of a row shows already.
// A cell not known (never sent, or lost since) differs from every cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/bios_data_area.h"

namespace host {

// A cell of the PC's screen at its place.
struct ScreenCell {
  int row, col;
  std::uint8_t ch, attr;
  bool operator==(const ScreenCell&) const = default;
};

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

  // What the terminal shows at a place of the PC's screen; nothing where
  // that is not known or the place is outside it.
  std::optional<ScreenCell> at(int row, int col) const;
  // The terminal shows `cell` now.
  void show(const ScreenCell& cell);

  // What the terminal shows is lost: the whole screen (start, resume, a
  // clear, a resize), a row that the host's own text covers, or a cell.
  void forget();
  void forget_row(int row);
  void forget_cell(int row, int col);

 private:
  static bool inside(int row, int col) {
    return row >= 0 && col >= 0 && row < rows && col < columns;
  }
  // character | attribute << 8, or unknown, which no cell of a page equals.
  static constexpr std::uint32_t unknown = 0x10000;
  std::array<std::uint32_t, rows * columns> cells_;
};

}  // namespace host
