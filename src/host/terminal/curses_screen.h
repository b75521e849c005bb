// The second step of drawing, and the only code that writes to the terminal:
// the PC's changed cells and its cursor through ncursesw, the bell, and the
// terminal's modes taken and given back.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/frame_diff.h"
#include "host/terminal/key_sequences.h"
#include "host/terminal/palette.h"
#include "pc/machine.h"

struct screen;

namespace host {

struct ScreenOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;
};

class CursesScreen {
 public:
  // The PC's screen needs rows 0-23 and columns 0-78.
  static constexpr int min_rows = 24, min_columns = 80;

  // Takes the terminal on standard input and output: raw input without echo
  // (so Ctrl-C, Ctrl-Z and Ctrl-\ are keys, not signals), keypad transmit
  // mode, the alternate screen, colours. Null, with a one-line reason in
  // `error`, when the terminal cannot be driven.
  static std::unique_ptr<CursesScreen> open(const ScreenOptions& options, std::string& error);
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;
  ~CursesScreen();

  // Shows the displayed page (80 x 25 cells, character byte first) and the
  // cursor, sending only what changed; on a terminal below 80 x 24, a
  // message asking for more room instead.
  void show(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor);
  // The terminal's size has changed: take it from the kernel, repaint.
  void follow_resize();
  // The terminal's screen is lost: everything is sent again at the next show.
  void repaint();
  void bell();

  // Gives the terminal back while the process is stopped, and takes it again.
  void suspend();
  void resume();

  // Gives the terminal back for good: its own modes, cursor, colours, keypad
  // mode, the normal screen.
  void close();
  // After close: leaves `page` on the terminal's normal screen, as on the PC
  // after the program ended, with the cursor where the PC's stands.
  void leave_picture(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor);

  // terminfo's function-key strings for the terminal in use (kf1-kf63).
  std::vector<KeySequence> terminfo_key_sequences() const;
  // The modes the terminal had before calbrix took it, and the bytes that
  // give it back from any state: for the crash handler.
  const termios& saved_modes() const { return saved_modes_; }
  std::string restore_bytes() const;

  ColorDepth color_depth() const { return depth_; }

 private:
  CursesScreen() = default;
  void set_up_colors(bool ansi_palette);
  CellStyle style_of(std::uint8_t attribute) const;
  short pair_of(const CellStyle& style) const;
  void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attribute);
  void place_cursor(const pc::Machine::Cursor& cursor);
  void show_size_message();
  std::string picture_row(std::span<const std::uint8_t> page, int row, int columns) const;

  ::screen* screen_ = nullptr;
  bool open_ = false;
  termios saved_modes_{};
  pc::Adapter adapter_ = pc::Adapter::color;
  bool utf8_ = false;
  ColorDepth depth_ = ColorDepth::none;
  int foreground_colors_ = 16;
  // With few colour pairs, pair 0 is black on black and the others follow;
  // else pair 0 keeps the terminal's own colours.
  bool pair_zero_is_black_ = false;
  FrameDiff diff_;
  int cursor_mode_ = -1;  // curs_set: 0 hidden, 1 underline, 2 block; -1 unknown
  bool showing_message_ = false;
};

}  // namespace host
