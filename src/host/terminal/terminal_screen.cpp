// The terminal is driven at the terminfo level only: its entry loaded with
// setupterm, raw mode made from the saved modes with termios, the alternate
// screen and keypad mode by their strings, and every update encoded by
// TerminalEncoder and sent in one write. No curses screen exists, so nothing
// can repaint its own idea of the screen over ours after a stop or a resize.
#include "host/terminal/terminal_screen.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/printable_text.h"
#include "host/terminal/key_bar.h"
#include "host/terminal/size_message.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo.h"

namespace host {

namespace {

constexpr int background_colors = 8;

// How long an ending waits for a slow terminal to take the last bytes; once a
// terminating signal has come, far less.
constexpr auto give_back_wait = std::chrono::seconds(2);
constexpr auto give_back_wait_when_terminated = std::chrono::milliseconds(400);

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

bool is_blank(std::uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// A cell that looks like the terminal's own empty screen: nothing to print
// at the end of a row.
bool looks_empty(std::uint8_t ch, const pc::CellStyle& style) {
  return (style.invisible || is_blank(ch)) && !style.reverse && !style.underline && style.bg <= 0;
}

// The best colours the terminal shows with ANSI numbering; none for the
// monochrome adapter and under NO_COLOR.
ColorDepth choose_depth(const ScreenOptions& options) {
  if (options.adapter != pc::Adapter::color || options.no_color) return ColorDepth::none;
  if (terminfo_string("setaf", 1, 0).empty() || terminfo_string("setab", 1, 0).empty()) {
    return ColorDepth::none;
  }
  const int colors = terminfo_number("colors"), pairs = terminfo_number("pairs");
  struct Choice {
    ColorDepth depth;
    int colors, foregrounds;
  };
  constexpr std::array<Choice, 3> choices = {
      {{ColorDepth::xterm256, 256, 16}, {ColorDepth::ansi16, 16, 16}, {ColorDepth::ansi8, 8, 8}}};
  for (const Choice& c : choices) {
    if (c.depth == ColorDepth::xterm256 && options.ansi_palette) continue;
    if (colors >= c.colors && pairs >= c.foregrounds * background_colors) return c.depth;
  }
  return ColorDepth::none;
}

TerminalCapabilities capabilities(ColorDepth depth) {
  TerminalCapabilities caps;
  caps.cursor_address = [](int row, int col) { return terminfo_string("cup", row, col); };
  if (!terminfo_string("cuf", 1, 0).empty()) {
    caps.cursor_forward = [](int n) { return terminfo_string("cuf", n, 0); };
  }
  caps.cursor_forward1 = terminfo_string("cuf1");
  caps.carriage_return = terminfo_string("cr");
  caps.clear_screen = terminfo_string("clear");
  caps.exit_attributes = terminfo_string("sgr0");
  caps.original_colors = terminfo_string("op");
  caps.bold = terminfo_string("bold");
  caps.blink = terminfo_string("blink");
  caps.underline = terminfo_string("smul");
  caps.reverse = terminfo_string("rev");
  if (depth != ColorDepth::none) {
    for (int i = 0; i < 16; ++i) {
      caps.foreground[static_cast<std::size_t>(i)] =
          terminfo_string("setaf", terminal_color(i, depth), 0);
    }
    for (int i = 0; i < background_colors; ++i) {
      caps.background[static_cast<std::size_t>(i)] =
          terminfo_string("setab", terminal_color(i, depth), 0);
    }
  }
  caps.enter_alternate_chars = terminfo_string("smacs");
  caps.exit_alternate_chars = terminfo_string("rmacs");
  // acsc pairs each VT100 letter with the terminal's own character.
  const std::string acsc = terminfo_string("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    caps.alternate_chars[static_cast<unsigned char>(acsc[i]) & 0x7F] = acsc[i + 1];
  }
  caps.cursor_invisible = terminfo_string("civis");
  caps.cursor_normal = terminfo_string("cnorm");
  caps.cursor_very_visible = terminfo_string("cvvis");
  caps.moves_in_standout = terminfo_flag("msgr");
  caps.wraps_at_margin = terminfo_flag("am");
  caps.defers_wrap = terminfo_flag("xenl");
  caps.utf8 = locale_is_utf8();
  return caps;
}

// Raw input without echo from the user's own modes, as curses' raw() and
// noecho() make it: keys such as Ctrl-C, Ctrl-S and Return come as bytes.
termios raw_modes(const termios& saved) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The title stack of xterm (XT in terminfo) and of tmux, which saves the
// title before calbrix sets its own and gives it back after.
bool keeps_title_stack(std::string_view term) {
  return terminfo_flag("XT") || term.starts_with("tmux");
}

constexpr std::string_view headless_hint = ", or run calbrix --headless without a terminal";

}  // namespace

// Without colours (NO_COLOR), a colour adapter's attributes are shown as the
// monochrome adapter shows them: normal, bright, underline, reverse.
TerminalScreen::TerminalScreen(const ScreenOptions& options, ColorDepth depth)
    : recording_(options.recording),
      encoder_(capabilities(depth), options.no_color ? pc::Adapter::mono : options.adapter, depth) {
  // enacs readies the alternate set where smacs alone does not reach it.
  enter_screen_ = terminfo_string("smcup") + terminfo_string("enacs");
  exit_screen_ = terminfo_string("rmcup");
  keypad_on_ = terminfo_string("smkx");
  keypad_off_ = terminfo_string("rmkx");
  // Bracketed paste (xterm's private mode 2004), by terminfo's BE and BD
  // where the entry has them; terminals without the mode ignore it.
  paste_on_ = terminfo_string("BE");
  paste_off_ = terminfo_string("BD");
  if (paste_on_.empty() || paste_off_.empty()) {
    paste_on_ = "\x1B[?2004h";
    paste_off_ = "\x1B[?2004l";
  }
  bell_ = terminfo_string("bel");
  if (bell_.empty()) bell_ = terminfo_string("flash");
  clear_to_eol_ = terminfo_string("el");
  utf8_ = locale_is_utf8();
  const char* term = std::getenv("TERM");
  if (keeps_title_stack(term ? term : "")) {
    title_push_ = "\x1B[22;0t";
    title_pop_ = "\x1B[23;0t";
    title_start_ = terminfo_string("tsl");
    title_end_ = terminfo_string("fsl");
    if (title_start_.empty() || title_end_.empty()) {
      title_start_ = "\x1B]2;";
      title_end_.assign(1, '\x07');  // BEL; not = "\x07", on which GCC 12 warns falsely
    }
  }
}

std::unique_ptr<TerminalScreen> TerminalScreen::open(const ScreenOptions& options,
                                                     std::string& error) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    error =
        "TERM is not set, so the terminal's type is unknown; set it to the type of "
        "this terminal (such as TERM=xterm-256color)" +
        std::string(headless_hint);
    return nullptr;
  }
  const std::string type = "TERM is '" + printable_name(term) + "'";
  if (!terminfo_load()) {
    error = type + ", a type terminfo does not know; set TERM to the type of this terminal " +
            "(such as xterm-256color) or install its entry (Debian: ncurses-term)" +
            std::string(headless_hint);
    return nullptr;
  }
  if (terminfo_string("cup").empty()) {
    terminfo_unload();
    error = type + ", a terminal that cannot place the cursor; set TERM to the type of this " +
            "terminal (such as xterm-256color)" + std::string(headless_hint);
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> s(new TerminalScreen(options, choose_depth(options)));
  tcgetattr(STDIN_FILENO, &s->saved_modes_);
  s->open_output();
  s->take();
  return s;
}

// Given back in order, or, where that fails for want of memory (as the
// run unwinds from an allocation that failed), as a crash would.
TerminalScreen::~TerminalScreen() {
  try {
    close();
  } catch (const std::bad_alloc&) {
    restore_as_on_crash();
  }
  if (own_out_fd_) ::close(out_fd_);
  terminfo_unload();
}

// The terminal opened again by its name gives a description of its own, whose
// O_NONBLOCK touches no other program; standard output is the fallback.
void TerminalScreen::open_output() {
  constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = -1;
  if (const char* name = ttyname(STDOUT_FILENO)) fd = ::open(name, flags);
  if (fd < 0) fd = ::open("/proc/self/fd/1", flags);
  if (fd >= 0 && !isatty(fd)) {
    ::close(fd);
    fd = -1;
  }
  own_out_fd_ = fd >= 0;
  out_fd_ = own_out_fd_ ? fd : STDOUT_FILENO;
}

void TerminalScreen::send(std::string_view bytes) {
  if (gone_) return;
  owed_.append(bytes);
  write_owed();
}

void TerminalScreen::write_owed() {
  std::size_t done = 0;
  while (done < owed_.size()) {
    const ssize_t n = write(out_fd_, owed_.data() + done, owed_.size() - done);
    if (n > 0) {
      if (recording_) recording_->output({owed_.data() + done, static_cast<std::size_t>(n)});
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (terminal_signals::terminating_signal()) break;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      gone_ = true;  // the terminal has hung up
      owed_.clear();
      return;
    }
  }
  owed_.erase(0, done);
}

void TerminalScreen::wait_for_owed() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  write_owed();
  while (owes_output() && !gone_ && !stalled_) {
    const auto allowed =
        terminal_signals::terminating_signal() ? give_back_wait_when_terminated : give_back_wait;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(start + allowed - Clock::now());
    if (left.count() <= 0) {
      stalled_ = true;
      break;
    }
    // In slices, so that a terminating signal shortens the wait at once.
    pollfd fd{out_fd_, POLLOUT, 0};
    poll(&fd, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 50)));
    write_owed();
  }
}

void TerminalScreen::read_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = terminfo_number("lines") > 0 ? terminfo_number("lines") : 24;
    columns_ = terminfo_number("cols") > 0 ? terminfo_number("cols") : 80;
  }
  encoder_.set_size(rows_, columns_);
  if (recording_) recording_->size(columns_, rows_);
}

// Attributes, colours and the alternate set back to normal, the cursor shown
// on the last row (where a terminal without an alternate screen goes on),
// the keypad, bracketed paste and screen modes left, the title from before.
std::string TerminalScreen::give_back_bytes() const {
  std::string out = terminfo_string("rmacs");
  out += terminfo_string("sgr0");
  out += terminfo_string("op");
  out += terminfo_string("cnorm");
  out += terminfo_string("cup", std::max(0, rows_ - 1), 0);
  out += keypad_off_;
  out += paste_off_;
  out += exit_screen_;
  out += title_pop_;
  return out;
}

void TerminalScreen::arm_crash_restore() const {
  const std::string restore = give_back_bytes();
  host::arm_crash_restore(saved_modes_, restore, out_fd_,
                          recording_ ? recording_->prepare_output(restore) : PreparedOutput{});
}

// The terminal's modes, alternate screen and keypad mode ours; what it shows
// is unknown until the next show repaints it whole. The crash restore is
// armed before anything changes. TCSANOW: raw mode leaves the output modes
// alone, so nothing queued needs to drain first (a stalled terminal never
// would).
void TerminalScreen::take() {
  read_size();
  arm_crash_restore();
  const termios raw = raw_modes(saved_modes_);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  open_ = true;
  stalled_ = false;
  encoder_.forget();
  send(enter_screen_ + keypad_on_ + paste_on_ + title_push_);
  title_shown_.clear();
  key_bar_shown_ = false;
  repaint();
}

// What is still owed of the last frame is sent first: it may end inside an
// escape sequence.
void TerminalScreen::give_back() {
  if (!open_) return;
  open_ = false;
  // The key bar goes first: a terminal without an alternate screen keeps it.
  send(clear_key_bar() + give_back_bytes());
  title_shown_.clear();
  wait_for_owed();
  encoder_.forget();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  disarm_crash_restore();
}

void TerminalScreen::show(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor) {
  if (!open_) return;
  write_owed();
  if (owes_output()) return;
  if (message_.expire(HostMessage::Clock::now())) key_bar_stale_ = true;
  if (rows_ < min_rows || columns_ < min_columns) {
    show_size_message();
    return;
  }
  std::string out;
  if (must_clear_ || showing_message_) {
    out = encoder_.clear();
    diff_.invalidate();
    must_clear_ = showing_message_ = false;
    key_bar_shown_ = false;
    key_bar_stale_ = true;
  }
  out += title();
  out += key_bar();
  const std::vector<FrameDiff::Change> changes =
      diff_.update(page, std::min(rows_, FrameDiff::rows), std::min(columns_, FrameDiff::columns));
  out += encoder_.update(changes, cursor);
  send(out);
}

void TerminalScreen::say(std::string_view text) {
  message_.say(text, HostMessage::Clock::now());
  key_bar_stale_ = true;
}

// The first row below the PC's screen is free.
bool TerminalScreen::has_key_bar() const {
  return rows_ > FrameDiff::rows && columns_ >= min_columns;
}

// The key bar, or the message said, on the first row below the PC's
// screen, in the terminal's own colours; the rest of the row blank. The
// last column stays empty: a character there may scroll the screen.
std::string TerminalScreen::key_bar() {
  if (!key_bar_stale_ || !has_key_bar()) return "";
  key_bar_stale_ = false;
  const int room = columns_ - 1;
  const std::string text =
      message_.text().empty() ? key_bar_text(room) : fit_text(message_.text(), room);
  int written = 0;
  std::string out = encoder_.text(FrameDiff::rows, 0, text, &written);
  if (!clear_to_eol_.empty()) {
    out += clear_to_eol_;
  } else if (key_bar_shown_) {
    out += encoder_.text(FrameDiff::rows, written, std::string(std::size_t(room - written), ' '));
  }
  key_bar_shown_ = true;
  return out;
}

// The row of the key bar blank again, where one was drawn.
std::string TerminalScreen::clear_key_bar() {
  if (!key_bar_shown_ || !open_) return "";
  key_bar_shown_ = false;
  if (!has_key_bar()) return "";
  std::string out = encoder_.normal_rendition();
  out += terminfo_string("cup", FrameDiff::rows, 0);
  out += clear_to_eol_.empty() ? std::string(std::size_t(columns_ - 1), ' ') : clear_to_eol_;
  return out;
}

// The terminal's title: how to get help and quit, or the message said where
// there is no key bar for it. Sent only when it changes.
std::string TerminalScreen::title() {
  if (title_start_.empty()) return "";
  const bool in_title = !message_.text().empty() && !has_key_bar();
  const std::string want = in_title ? message_.text() : window_title(utf8_);
  if (want == title_shown_) return "";
  title_shown_ = want;
  std::string out = title_start_;
  for (char c : want) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8_) ? '?' : c;
  }
  return out + title_end_;
}

void TerminalScreen::show_size_message() {
  const std::string new_title = title();
  if (!new_title.empty()) send(new_title);
  if (showing_message_ && !must_clear_) return;
  showing_message_ = true;
  must_clear_ = false;
  diff_.invalidate();
  send(size_message(encoder_, rows_, columns_));
}

void TerminalScreen::follow_resize() {
  if (!open_) return;
  read_size();
  arm_crash_restore();
  repaint();
}

void TerminalScreen::repaint() {
  if (!open_) return;
  must_clear_ = true;
  diff_.invalidate();
  encoder_.forget();
}

// A bell that cannot ring now is not owed: it would ring late.
void TerminalScreen::bell() {
  if (open_ && !owes_output()) send(bell_);
}

void TerminalScreen::suspend() {
  give_back();
}

void TerminalScreen::resume() {
  if (open_) return;
  take();
}

void TerminalScreen::close() {
  give_back();
}

void TerminalScreen::leave_picture(std::span<const std::uint8_t> page,
                                   const pc::Machine::Cursor& cursor) {
  if (stalled_ || gone_) return;
  if (page.size() < static_cast<std::size_t>(FrameDiff::rows * FrameDiff::columns * 2)) return;
  const int rows = std::min(rows_, FrameDiff::rows);
  const int columns = std::min(columns_, FrameDiff::columns);
  // Each row up to its last cell that differs from an empty screen.
  std::vector<FrameDiff::Change> cells;
  for (int row = 0; row < rows; ++row) {
    int end = 0;
    for (int col = 0; col < columns; ++col) {
      const auto offset = static_cast<std::size_t>((row * FrameDiff::columns + col) * 2);
      if (!looks_empty(page[offset], encoder_.style_of(page[offset + 1]))) end = col + 1;
    }
    for (int col = 0; col < end; ++col) {
      const auto offset = static_cast<std::size_t>((row * FrameDiff::columns + col) * 2);
      cells.push_back({row, col, page[offset], page[offset + 1]});
    }
  }
  encoder_.forget();
  std::string out = encoder_.clear();
  out += encoder_.cells(cells);
  out += encoder_.normal_rendition();
  out += terminfo_string("cup", std::clamp(cursor.row, 0, std::max(0, rows_ - 1)),
                         std::clamp(cursor.col, 0, std::max(0, columns_ - 1)));
  send(out);
  wait_for_owed();
  encoder_.forget();
}

std::vector<KeySequence> TerminalScreen::terminfo_key_sequences() const {
  std::vector<KeySequence> keys;
  for (int n = 1; n <= terminfo_function_keys; ++n) {
    const std::string name = "kf" + std::to_string(n);
    const std::string bytes = terminfo_string(name.c_str());
    const auto key = terminfo_function_key(n);
    if (!bytes.empty() && key) keys.push_back({bytes, *key});
  }
  return keys;
}

}  // namespace host
