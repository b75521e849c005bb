// Composing a frame for the terminal: from the PC's page and cursor, the
// terminal's size and strings, the title and what is said, the bytes that
// bring the terminal to show it (the size message where it is too small,
// the title, the key bar, the changed cells, the cursor). It writes
// nothing: TerminalScreen sends what it composes, and tests and the fuzz
// target read it. What the terminal shows already it remembers from the
// frames before: the PC's cells in the encoder's model of the screen, the
// title and the bar here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/palette.h"
#include "host/terminal/terminal_encoder.h"
#include "pc/machine.h"

namespace host {

// The terminal's strings used around the PC's screen.
struct FrameStrings {
  std::string clear_to_eol;  // el; may be empty
  // The title's strings; empty where calbrix leaves the title alone.
  std::string title_start, title_end;
};

struct Frame {
  std::span<const std::uint8_t> page;  // 80 x 25 cells, character byte first
  pc::Machine::Cursor cursor;
  int rows = pc::video::rows, columns = pc::video::columns;  // the terminal's size
  std::string_view title;                                    // the title while calbrix runs
  std::string_view message;                                  // said for a while; empty for nothing
  // What the key bar shows while nothing is said: what is true now (the
  // companion's context); empty for the keys to know.
  std::string_view bar = {};
  // Lines for the rows below the key bar, where the terminal has them all
  // (the window's legend); none: those rows stay as they are.
  std::span<const std::string> legend = {};
};

class FrameComposer {
 public:
  // The PC's screen needs rows 0-23 and columns 0-78.
  static constexpr int min_rows = 24, min_columns = 80;

  // Where what is said shows: on the key bar below the PC's screen, in the
  // terminal's title where there is no row for a bar, or, where there is
  // neither, over the PC's bottom row for as long as it is said.
  enum class MessagePlace { key_bar, title, over_screen };

  FrameComposer(TerminalCapabilities caps, FrameStrings strings, pc::Adapter adapter,
                ColorDepth depth);

  // The bytes of `frame`: only what differs from what the terminal shows.
  std::string compose(const Frame& frame);

  // Nothing is known of the terminal (start, resume, a repaint asked for):
  // its screen, its title, where its cursor stands and how it looks.
  void forget();
  // The key bar's row blank again, where a bar was drawn (before the
  // terminal is given back: one without an alternate screen keeps it).
  std::string clear_key_bar();
  // After the terminal is given back: `page` printed as lines from where
  // the cursor stands (or from the top, after clearing the screen, with
  // `from_top`), so that what the shell showed scrolls up rather than being
  // drawn over; each row up to its last cell that differs from an empty
  // screen, the rows down to the last such row or the cursor's. The cursor
  // ends where the PC's stands, or on the line after the picture where that
  // is above it.
  std::string picture_lines(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor,
                            bool from_top);

  MessagePlace message_place() const;
  bool has_key_bar() const;
  // Whether a terminal of this size shows a legend of `lines` rows: it has
  // the key bar and a row for each line below it.
  static bool legend_fits(int rows, int columns, std::size_t lines) {
    return lines > 0 && columns >= min_columns &&
           rows >= pc::video::rows + 1 + static_cast<int>(lines);
  }
  const TerminalEncoder& encoder() const { return encoder_; }

 private:
  std::string title(std::string_view wanted);
  std::string key_bar(std::string_view message, std::string_view bar);
  std::string legend(std::span<const std::string> lines);
  std::string hint_over_screen(std::string_view message);
  std::string row_text(int row, std::string_view text, int room, bool pad);
  int bottom_row() const;
  void set_size(int rows, int columns);
  // The terminal's screen is lost (a resize): the next frame starts with a
  // clear screen and sends everything.
  void repaint();

  // Read from the capabilities before the encoder takes them.
  bool utf8_;
  bool wraps_last_cell_;  // a character in the last column wraps at once
  std::string carriage_return_;
  TerminalEncoder encoder_;
  FrameStrings strings_;
  int rows_ = pc::video::rows, columns_ = pc::video::columns;
  bool must_clear_ = true;  // the next frame starts with a clear screen
  bool showing_size_message_ = false;
  std::optional<std::string> bar_shown_;   // the text on the key bar's row
  std::vector<std::string> legend_shown_;  // the texts on the rows below it
  std::optional<std::string> hint_shown_;  // the text over the PC's bottom row
  std::optional<std::string> title_shown_;
  std::vector<ScreenCell> changes_;  // the frame's changed cells, its room kept
  // The key bar's text for the width it was made for.
  int bar_text_room_ = -1;
  std::string bar_text_;
};

}  // namespace host
