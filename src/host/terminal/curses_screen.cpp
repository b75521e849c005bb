/*
 * Draws the PC's page through curses, and takes and gives back the terminal around that. show()
 * gets the changed cells from diff_, draw_cell turns each attribute into a style, curses
 * attributes and a colour pair, place_cursor follows, and one wrefresh sends the result. Whatever
 * makes the terminal's contents unknown invalidates diff_, so that the next show() draws afresh.
 * open_ is true from a successful newterm until close(). leave_picture goes past the curses
 * windows and writes its own bytes, so it has to come after close().
 */
#include "host/terminal/curses_screen.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "host/cp437.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/terminfo.h"

// Functions rather than macros, so that names such as move or clear stay
// free; the wide-character interface.
#define NCURSES_NOMACROS
// Both macros have to be defined before curses.h is included, which tests them.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace host {

namespace {

constexpr int background_colors = 8;
constexpr std::uint8_t light_grey_on_black = 0x07;
// These are curs_set's own arguments, passed to it unchanged.
constexpr int cursor_hidden = 0, cursor_underline = 1, cursor_block = 2;

// curs_set's shapes for the PC's: a cursor that starts in the upper half of
// the cell is a block (the entry shape 0-13), lower ones an underline (the
// adapters' defaults 6-7 and 11-12).
int cursor_mode_of(const pc::Machine::Cursor& cursor) {
  if (!cursor.visible) return cursor_hidden;
  // Shape 0-13: 0 <= 6, a block. Shape 6-7: 6 > 3, and 11-12: 11 > 6, both underlines.
  return cursor.start <= cursor.end / 2 ? cursor_block : cursor_underline;
}

bool locale_is_utf8() {
  // This asks for the process's current locale, so setlocale must have run before open(); in the
  // initial "C" locale the fallback glyphs are drawn.
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

attr_t attributes_of(const CellStyle& style) {
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  return attrs;
}

bool is_blank(std::uint8_t ch) {
  // Code page 437 shows nothing for NUL, the space and FFh, its no-break space.
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// A cell that looks like the terminal's own empty screen: nothing to print
// at the end of a row.
bool looks_empty(std::uint8_t ch, const CellStyle& style) {
  // Reverse and underline show even on a blank, so they make a cell count. A background of 0 is
  // black and a negative one is no colour: both pass as empty.
  return (style.invisible || is_blank(ch)) && !style.reverse && !style.underline && style.bg <= 0;
}

// vid_puts takes a plain function with no context argument, so the target string is handed over
// here, and only for the length of one attribute_switch call.
std::string* vid_target = nullptr;

int append_vid_output(int c) {
  vid_target->push_back(static_cast<char>(c));
  return c;
}

// The bytes that switch the terminal to these attributes and colour pair,
// from those curses last switched to.
std::string attribute_switch(attr_t attrs, short pair) {
  std::string out;
  vid_target = &out;
  // vid_puts remembers what it last switched to, so the results are right only when written out in
  // the order of the calls, none left out.
  vid_puts(attrs, pair, nullptr, append_vid_output);
  vid_target = nullptr;
  return out;
}

}  // namespace

std::unique_ptr<CursesScreen> CursesScreen::open(const ScreenOptions& options, std::string& error) {
  std::unique_ptr<CursesScreen> s(new CursesScreen());
  // Read before newterm, which may already change the modes.
  tcgetattr(STDIN_FILENO, &s->saved_modes_);
  // Sizes come from the kernel, also after a resize.
  use_tioctl(TRUE);
  // Unlike initscr, which ends the process on an unknown terminal, newterm returns null, so the
  // reason can be reported.
  s->screen_ = newterm(nullptr, stdout, stdin);
  const char* term = std::getenv("TERM");
  const std::string type = std::string("the terminal type '") + (term ? term : "") + "'";
  if (!s->screen_) {
    error = type + " is unknown to terminfo (--headless runs without a terminal)";
    return nullptr;
  }
  set_term(s->screen_);
  // Set before the next check, so that a failure there destroys s with close() still giving the
  // terminal back.
  s->open_ = true;
  if (terminfo_string("cup").empty()) {
    error = type + " cannot place the cursor (--headless runs without a terminal)";
    return nullptr;
  }
  raw();
  noecho();
  // Enter then arrives as 0Dh and stays apart from Ctrl-J, 0Ah.
  nonl();
  intrflush(stdscr, FALSE);
  // Until the screen has been given back and taken again once, ncurses
  // flushes its output after every cursor motion: an update of a few
  // scattered cells went out in as many writes, each a wake-up of the
  // terminal. One round now makes every update a single write. (The round
  // leaves keypad transmit mode off, so that comes after it.)
  endwin();
  wrefresh(stdscr);
  keypad(stdscr, TRUE);
  // Input is read elsewhere; an update is never cut short by pending input.
  typeahead(-1);
  s->adapter_ = options.adapter;
  s->utf8_ = locale_is_utf8();
  // Otherwise depth_ stays none, and pair_of answers 0 for every style.
  if (options.adapter == pc::Adapter::color && has_colors()) s->set_up_colors(options.ansi_palette);
  return s;
}

CursesScreen::~CursesScreen() {
  // endwin needs the screen that delscreen frees, so this order is fixed.
  close();
  if (screen_) delscreen(screen_);
}

void CursesScreen::set_up_colors(bool ansi_palette) {
  start_color();
  // Richest first; the first depth that fits wins. Each needs a pair for every foreground on 8
  // backgrounds: 16 * 8 = 128 or 8 * 8 = 64. A terminal with 256 colours but only 64 pairs thus
  // ends at ansi8.
  constexpr std::array<ColorDepth, 3> choices = {ColorDepth::xterm256, ColorDepth::ansi16,
                                                 ColorDepth::ansi8};
  for (ColorDepth depth : choices) {
    const int needed_colors = depth == ColorDepth::xterm256 ? 256
                              : depth == ColorDepth::ansi16 ? 16
                                                            : 8;
    const int fg_count = depth == ColorDepth::ansi8 ? 8 : 16;
    if (depth == ColorDepth::xterm256 && ansi_palette) continue;
    if (COLORS < needed_colors || COLOR_PAIRS < fg_count * background_colors) continue;
    depth_ = depth;
    foreground_colors_ = fg_count;
    break;
  }
  if (depth_ == ColorDepth::none) return;

  const int combinations = foreground_colors_ * background_colors;
  // init_pair cannot set pair 0. With 64 pairs for 64 combinations it is needed all the same, so
  // it becomes black on black, combination 0, through assume_default_colors. With pairs to spare,
  // every combination moves up by one.
  pair_zero_is_black_ = COLOR_PAIRS <= combinations;
  if (pair_zero_is_black_) {
    const int black = terminal_color(0, depth_);
    assume_default_colors(black, black);
  } else {
    use_default_colors();
  }
  for (int index = pair_zero_is_black_ ? 1 : 0; index < combinations; ++index) {
    // The inverse of pair_of's index; the two must change together. With 16 foregrounds, colour 14
    // on 1 is index 1 * 16 + 14 = 30, which is pair 31 where pair 0 is kept apart.
    const int fg = terminal_color(index % foreground_colors_, depth_);
    const int bg = terminal_color(index / foreground_colors_, depth_);
    init_pair(static_cast<short>(pair_zero_is_black_ ? index : index + 1), static_cast<short>(fg),
              static_cast<short>(bg));
  }
}

CellStyle CursesScreen::style_of(std::uint8_t attribute) const {
  if (adapter_ == pc::Adapter::mono) return mono_cell_style(attribute);
  return color_cell_style(attribute, depth_);
}

short CursesScreen::pair_of(const CellStyle& style) const {
  // If either side has no colour, the whole cell takes pair 0.
  if (depth_ == ColorDepth::none || style.fg < 0 || style.bg < 0) return 0;
  const int index = style.bg * foreground_colors_ + style.fg;
  return static_cast<short>(pair_zero_is_black_ ? index : index + 1);
}

void CursesScreen::draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attribute) {
  const CellStyle style = style_of(attribute);
  const std::uint8_t shown = style.invisible ? ' ' : ch;
  const attr_t attrs = attributes_of(style);
  const short pair = pair_of(style);
  if (utf8_) {
    const auto wide = static_cast<wchar_t>(cp437_to_unicode(shown));
    // Only a character one column wide keeps the row aligned; one the locale calls wider or
    // unprintable falls through to the fallback glyph.
    if (wcwidth(wide) == 1) {
      const wchar_t text[2] = {wide, L'\0'};
      cchar_t cell;
      setcchar(&cell, text, attrs, pair, nullptr);
      mvwadd_wch(stdscr, row, col, &cell);
      return;
    }
  }
  const FallbackGlyph glyph = fallback_glyph(shown);
  const chtype character = glyph.alternate
                               ? NCURSES_ACS(glyph.ch)
                               : static_cast<chtype>(static_cast<unsigned char>(glyph.ch));
  // A chtype has 8 bits for the pair number; the highest used here is 128.
  mvwaddch(stdscr, row, col, character | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

void CursesScreen::place_cursor(const pc::Machine::Cursor& cursor) {
  int mode = cursor_mode_of(cursor);
  // The PC's row 24 does not exist on a terminal of 24 lines, so a cursor there is hidden, not
  // moved to another row.
  if (cursor.row >= LINES || cursor.col >= COLS) mode = cursor_hidden;
  if (mode != cursor_hidden) wmove(stdscr, cursor.row, cursor.col);
  if (mode != cursor_mode_) {
    // Some terminals' "very visible" sequence does not show a hidden cursor
    // (screen's and tmux's), so the normal one is shown first; a terminal
    // without one keeps the normal cursor.
    if (mode == cursor_block) curs_set(cursor_underline);
    curs_set(mode);
    cursor_mode_ = mode;
  }
  // A hidden cursor may stay wherever the drawing ended, which saves a motion; a visible one must
  // return to the place wmove set.
  leaveok(stdscr, mode == cursor_hidden ? TRUE : FALSE);
}

void CursesScreen::show(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor) {
  if (!open_) return;
  if (LINES < min_rows || COLS < min_columns) {
    show_size_message();
    return;
  }
  if (showing_message_) {
    werase(stdscr);
    showing_message_ = false;
    // The erased window no longer holds the cells diff_ takes as shown.
    diff_.invalidate();
  }
  // A terminal of 24 lines gets rows 0 to 23 only.
  for (const FrameDiff::Change& c :
       diff_.update(page, std::min(LINES, FrameDiff::rows), std::min(COLS, FrameDiff::columns))) {
    draw_cell(c.row, c.col, c.ch, c.attr);
  }
  place_cursor(cursor);
  wrefresh(stdscr);
}

void CursesScreen::show_size_message() {
  // Sent once; follow_resize and repaint reset the flag, so a new size gets a new text.
  if (showing_message_) return;
  showing_message_ = true;
  diff_.invalidate();
  werase(stdscr);
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  const std::array<std::string, 3> text = {
      "calbrix needs a terminal of at least 80 x 24.",
      "This one is " + size + ".",
      "Please make it larger.",
  };
  // On 20 lines the text starts at row (20 - 3) / 2 = 8; on 2 lines at row 0, and the loop drops
  // the third line.
  const int first_row = std::max(0, (LINES - static_cast<int>(text.size())) / 2);
  // Where pair 0 is black on black, the text would not be seen in it.
  const short pair = pair_zero_is_black_ ? pair_of(style_of(light_grey_on_black)) : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    if (row >= LINES) break;
    const int length = std::min(static_cast<int>(text[i].size()), COLS);
    const int col = std::max(0, (COLS - length) / 2);
    wattr_set(stdscr, A_NORMAL, pair, nullptr);
    mvwaddnstr(stdscr, row, col, text[i].c_str(), length);
  }
  // curses merges the window's attributes into characters added later, so they go back to plain.
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  curs_set(cursor_hidden);
  cursor_mode_ = cursor_hidden;
  leaveok(stdscr, TRUE);
  wrefresh(stdscr);
}

void CursesScreen::follow_resize() {
  if (!open_) return;
  winsize size{};
  // When the kernel gives no usable size, curses keeps the one it has, and the repaint still
  // follows.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  repaint();
}

void CursesScreen::repaint() {
  if (!open_) return;
  // Sends nothing yet: on curscr the flag makes the next wrefresh clear the terminal and redraw it
  // whole.
  clearok(curscr, TRUE);
  diff_.invalidate();
  showing_message_ = false;
  // Equal to no mode, so the next place_cursor sets the shape again even if it has not changed.
  cursor_mode_ = -1;
}

void CursesScreen::bell() {
  if (open_) beep();
}

void CursesScreen::suspend() {
  // open_ stays true, unlike in close(), because the next refresh undoes endwin.
  if (open_) endwin();
}

void CursesScreen::resume() {
  if (!open_) return;
  // The next refresh takes the terminal's modes and screen back, but not
  // keypad transmit mode; the size may have changed meanwhile.
  keypad(stdscr, TRUE);
  follow_resize();
}

void CursesScreen::close() {
  // A second call, such as the destructor's after an explicit close(), does nothing.
  if (!open_) return;
  open_ = false;
  endwin();
}

std::string CursesScreen::picture_row(std::span<const std::uint8_t> page, int row,
                                      int columns) const {
  // One past the last cell worth printing: "AB", a blank, "C" and then blanks give 4, an empty row
  // 0. Blanks before the end are still written.
  int end = 0;
  for (int col = 0; col < columns; ++col) {
    // The page has 80 cells a row however few columns are printed, so `columns` must not be the
    // stride.
    const auto offset = static_cast<std::size_t>((row * FrameDiff::columns + col) * 2);
    if (!looks_empty(page[offset], style_of(page[offset + 1]))) end = col + 1;
  }
  std::string out;
  for (int col = 0; col < end; ++col) {
    const auto offset = static_cast<std::size_t>((row * FrameDiff::columns + col) * 2);
    const CellStyle style = style_of(page[offset + 1]);
    const std::uint8_t shown = style.invisible ? ' ' : page[offset];
    attr_t attrs = attributes_of(style);
    if (utf8_) {
      out += attribute_switch(attrs, pair_of(style));
      out += cp437_to_utf8(shown);
      continue;
    }
    const FallbackGlyph glyph = fallback_glyph(shown);
    chtype character = static_cast<chtype>(static_cast<unsigned char>(glyph.ch));
    if (glyph.alternate) character = NCURSES_ACS(glyph.ch);
    // The alternate character set is a mode of the terminal, so its flag has to go through
    // attribute_switch; only the character's low byte is written below.
    attrs |= character & A_ALTCHARSET;
    out += attribute_switch(attrs, pair_of(style));
    out += static_cast<char>(character & A_CHARTEXT);
  }
  return out;
}

void CursesScreen::leave_picture(std::span<const std::uint8_t> page,
                                 const pc::Machine::Cursor& cursor) {
  // A shorter page would be read past its end.
  if (page.size() < static_cast<std::size_t>(FrameDiff::rows * FrameDiff::columns * 2)) return;
  const int rows = std::min(LINES, FrameDiff::rows);
  const int columns = std::min(COLS, FrameDiff::columns);
  std::string out = terminfo_string("clear");
  for (int row = 0; row < rows; ++row) {
    const std::string text = picture_row(page, row, columns);
    if (text.empty()) continue;
    // Each row is placed by itself, so empty ones can be skipped.
    out += terminfo_string("cup", row, 0);
    out += text;
  }
  out += terminfo_string("sgr0");
  out += terminfo_string("op");
  // PC row 24 becomes 23 on a terminal of 24 lines. The inner max keeps clamp's upper bound from
  // falling below 0.
  out += terminfo_string("cup", std::clamp(cursor.row, 0, std::max(0, LINES - 1)),
                         std::clamp(cursor.col, 0, std::max(0, COLS - 1)));
  // write() goes past stdio's buffer, so whatever is still in it must go out first.
  std::fflush(stdout);
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n <= 0) break;
    // write may take only a part: after 4096 of 6000 bytes the next round starts at byte 4096.
    done += static_cast<std::size_t>(n);
  }
}

std::vector<KeySequence> CursesScreen::terminfo_key_sequences() const {
  std::vector<KeySequence> keys;
  for (int n = 1; n <= terminfo_function_keys; ++n) {
    const std::string name = "kf" + std::to_string(n);
    const std::string bytes = terminfo_string(name.c_str());
    const auto key = terminfo_function_key(n);
    // A key the terminal has no string for, or one with no key code, is left out.
    if (!bytes.empty() && key) keys.push_back({bytes, *key});
  }
  return keys;
}

std::string CursesScreen::restore_bytes() const {
  std::string out;
  // The alternate screen is left last, with attributes and colours already plain. A capability the
  // terminal lacks adds nothing.
  for (const char* capname : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    out += terminfo_string(capname);
  }
  return out;
}

}  // namespace host
