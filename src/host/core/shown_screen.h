// What a display shows of the PC's screen: the displayed page's cells, the
// cursor, and the phase of blinking characters. A front end that draws the
// screen itself (the page's canvas) asks it what changed, and draws that
// alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/bios_data_area.h"
#include "pc/machine.h"

namespace host {

// Rows top to bottom and columns left to right of the 80 x 25 cells, both
// inclusive; empty when bottom < top.
struct CellRect {
  int top = 0, left = 0, bottom = -1, right = -1;
  bool empty() const { return bottom < top; }
  bool operator==(const CellRect&) const = default;
};

class ShownScreen {
 public:
  struct Change {
    CellRect cells;               // the smallest rectangle that holds every changed cell
    bool cursor_changed = false;  // place, shape or visibility
    bool any() const { return !cells.empty() || cursor_changed; }
  };

  // The page (80 x 25 cells, character byte first) as it is now, its
  // blinking characters visible when `text_on`: what differs from what was
  // shown, the cells whose blink has turned among it. From now on it counts
  // as shown.
  Change update(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor,
                bool text_on);
  // Nothing counts as shown: the next update changes everything.
  void forget() { shown_any_ = false; }

  // Whether any cell of `page` blinks (bit 7 of its attribute).
  static bool any_blinking(std::span<const std::uint8_t> page);

 private:
  static constexpr int rows = pc::video::rows, columns = pc::video::columns;
  std::array<std::uint8_t, rows * columns * 2> cells_{};
  pc::Machine::Cursor cursor_{};
  bool text_on_ = true;
  bool shown_any_ = false;
};

}  // namespace host
