// The terminal's screen as cells (glyph, colours, video attributes): read
// from tmux's capture, and expected from a headless snapshot of calbrix.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/palette.h"

namespace e2e {

struct TerminalCell {
  std::string glyph;  // UTF-8
  int fg = -1;        // colour numbers; -1 is the terminal's own
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const TerminalCell&) const = default;
};
using TerminalGrid = std::vector<std::vector<TerminalCell>>;

// tmux capture-pane -p -e -N.
TerminalGrid parse_capture(const std::string& capture);

// One JSON snapshot of calbrix --headless.
struct Snapshot {
  std::vector<std::string> screen;  // 25 lines of 80 glyphs
  std::vector<std::string> attr;    // 25 lines of 160 hex digits
  int row = 0, col = 0;
  bool visible = false;
  bool ended = false;
};
// Every snapshot of a --format json run; throws on anything malformed.
std::vector<Snapshot> parse_snapshots(const std::string& json_lines);

// How calbrix draws the snapshot at this colour depth (or in mono); with
// `own_background`, as the picture left after quitting draws it: a black
// background as the terminal's own.
TerminalGrid expected_grid(const Snapshot& snapshot, host::ColorDepth depth, bool mono,
                           bool own_background = false);

// The differences in the first `rows` rows, described for a failure
// message; empty when they look the same. A blank cell shows only its
// background; with `blank_colors` false not even that (the picture left
// after exit ends each row at its last visible cell).
std::string compare_grids(const TerminalGrid& expected, const TerminalGrid& shown, int rows,
                          bool blank_colors = true);

}  // namespace e2e
