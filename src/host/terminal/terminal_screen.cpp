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
#include <utility>

#include "host/printable_text.h"
#include "host/terminal/key_bar.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_title.h"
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
  // Each made once per place or distance, the first frame's hundreds of
  // them included: looked up and checked once.
  caps.cursor_address = terminfo_parameterized("cup");
  if (!caps.cursor_address) caps.cursor_address = [](int, int) { return std::string(); };
  if (auto cuf = terminfo_parameterized("cuf"); cuf && !cuf(1, 0).empty()) {
    caps.cursor_forward = [cuf = std::move(cuf)](int n) { return cuf(n, 0); };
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
  const auto setaf = terminfo_parameterized("setaf"), setab = terminfo_parameterized("setab");
  if (depth != ColorDepth::none && setaf && setab) {
    for (int i = 0; i < 16; ++i) {
      caps.foreground[static_cast<std::size_t>(i)] = setaf(terminal_color(i, depth), 0);
    }
    for (int i = 0; i < background_colors; ++i) {
      caps.background[static_cast<std::size_t>(i)] = setab(terminal_color(i, depth), 0);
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

FrameStrings frame_strings(const TitleStrings& title) {
  return {terminfo_string("el"), title.start, title.end};
}

TitleStrings terminal_title_strings() {
  const char* term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  return title_strings(term ? term : "", tmux && *tmux, terminfo_string("tsl"),
                       terminfo_string("fsl"));
}

constexpr std::string_view headless_hint = ", or run calbrix --headless without a terminal";

}  // namespace

// Under NO_COLOR the depth is none, and a colour adapter's attributes look as
// on a terminal without colours (palette.h).
TerminalScreen::TerminalScreen(const ScreenOptions& options, ColorDepth depth,
                               const TitleStrings& title)
    : recording_(options.recording),
      composer_(capabilities(depth), frame_strings(title), options.adapter, depth),
      title_push_(title.push),
      title_pop_(title.pop) {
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
  if (terminfo_number("lines") > 0) terminfo_rows_ = terminfo_number("lines");
  if (terminfo_number("cols") > 0) terminfo_columns_ = terminfo_number("cols");
  utf8_ = locale_is_utf8();
  title_ = window_title(utf8_);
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
  const TerminfoLoad loaded = terminfo_load();
  if (loaded == TerminfoLoad::too_many_open_files) {
    error = "cannot read the terminal's description (terminfo): too many open files";
    return nullptr;
  }
  if (loaded == TerminfoLoad::no_library) {
    error = "cannot read the terminal's description: " + std::string(terminfo_library_name()) +
            " cannot be opened (Debian: libtinfo6)" + std::string(headless_hint);
    return nullptr;
  }
  if (loaded != TerminfoLoad::loaded) {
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
  // The capabilities given numbers: one whose format wants more (a crafted
  // or broken description) is no guess to draw with.
  for (const char* capname : {"cup", "cuf", "setaf", "setab"}) {
    const std::string fault = terminfo_format_fault(capname);
    if (fault.empty()) continue;
    terminfo_unload();
    error = type + ", whose terminfo description calbrix cannot use: its " + capname + " " + fault +
            "; set TERM to the type of this terminal (such as xterm-256color) or mend its " +
            "description" + std::string(headless_hint);
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> s(
      new TerminalScreen(options, choose_depth(options), terminal_title_strings()));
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
  // ttyname_r into room of our own: ttyname keeps its answer in a page of
  // the heap for the rest of the run. A name longer than this room (none
  // that a terminal has) takes the fallback.
  std::array<char, 256> name{};
  if (ttyname_r(STDOUT_FILENO, name.data(), name.size()) == 0) fd = ::open(name.data(), flags);
  if (fd < 0) fd = ::open("/proc/self/fd/1", flags);
  if (fd >= 0 && !isatty(fd)) {
    ::close(fd);
    fd = -1;
  }
  own_out_fd_ = fd >= 0;
  out_fd_ = own_out_fd_ ? fd : STDOUT_FILENO;
}

// Bytes after nothing owed go out as they are; only what the terminal does
// not take is kept.
void TerminalScreen::send(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  if (!owed_.empty()) {
    owed_.append(bytes);
    write_owed();
    return;
  }
  const std::size_t done = write_what_is_taken(bytes);
  if (!gone_) owed_.assign(bytes.substr(done));
}

void TerminalScreen::write_owed() {
  if (owed_.empty()) return;
  const std::size_t done = write_what_is_taken(owed_);
  if (gone_) {
    owed_.clear();
  } else {
    owed_.erase(0, done);
  }
}

std::size_t TerminalScreen::write_what_is_taken(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      if (recording_) recording_->output({bytes.data() + done, static_cast<std::size_t>(n)});
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (terminal_signals::terminating_signal()) break;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      gone_ = true;  // the terminal has hung up
      break;
    }
  }
  return done;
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
    rows_ = terminfo_rows_;
    columns_ = terminfo_columns_;
  }
  if (recording_) recording_->size(columns_, rows_);
}

// Attributes, colours and the alternate set back to normal, the cursor shown
// on the last row (where a terminal without an alternate screen goes on),
// the keypad, bracketed paste and screen modes left, the title from before.
std::string TerminalScreen::give_back_bytes() const {
  std::string out = composer_.encoder().given_back(std::max(0, rows_ - 1));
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
// would). Without an alternate screen the first frame's clear would wipe
// what the shell shows, which most terminals then keep nowhere: a line end
// for each row scrolls it all, the cursor's row too, into the scrollback
// first, wherever the cursor stands.
void TerminalScreen::take() {
  read_size();
  arm_crash_restore();
  raw_modes_ = raw_modes(saved_modes_);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes_);
  open_ = true;
  stalled_ = false;
  composer_.forget();
  const std::string scroll_up(picture_covers_shell() ? std::size_t(rows_) : 0, '\n');
  send(scroll_up + enter_screen_ + keypad_on_ + paste_on_ + title_push_);
}

bool TerminalScreen::modes_kept() const {
  termios now{};
  if (!open_ || tcgetattr(STDIN_FILENO, &now) != 0) return open_;
  return now.c_iflag == raw_modes_.c_iflag && now.c_oflag == raw_modes_.c_oflag &&
         now.c_cflag == raw_modes_.c_cflag && now.c_lflag == raw_modes_.c_lflag &&
         std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(raw_modes_.c_cc));
}

// What is still owed of the last frame is sent first: it may end inside an
// escape sequence.
void TerminalScreen::give_back() {
  if (!open_) return;
  open_ = false;
  // The key bar goes first: a terminal without an alternate screen keeps it.
  send(composer_.clear_key_bar() + give_back_bytes());
  wait_for_owed();
  composer_.forget();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  disarm_crash_restore();
}

std::size_t TerminalScreen::show(std::span<const std::uint8_t> page,
                                 const pc::Machine::Cursor& cursor,
                                 HostMessage::Clock::time_point now) {
  if (!open_) return 0;
  write_owed();
  if (owes_output()) return 0;
  message_.expire(now);
  const std::string& title = context_.empty() ? title_ : context_title_;
  const std::string frame =
      composer_.compose({page, cursor, rows_, columns_, title, message_.text(), context_, legend_});
  send(frame);
  return frame.size();
}

void TerminalScreen::say(std::string_view text) {
  message_.say(text, HostMessage::Clock::now());
}

void TerminalScreen::follow_resize() {
  if (!open_) return;
  read_size();
  arm_crash_restore();
  repaint();
}

void TerminalScreen::repaint() {
  if (!open_) return;
  composer_.forget();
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

// A terminal without an alternate screen shows the PC's screen still: it is
// cleared and the picture printed from the top.
void TerminalScreen::leave_picture(std::span<const std::uint8_t> page,
                                   const pc::Machine::Cursor& cursor) {
  if (stalled_ || gone_) return;
  send(composer_.picture_lines(page, cursor, picture_covers_shell()));
  wait_for_owed();
}

namespace {

std::string base64(std::string_view bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= n ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

}  // namespace

void TerminalScreen::copy_to_clipboard(std::string_view text) {
  if (!open_ || gone_) return;
  // The clipboard selection ("c"), the text in base64, ended by ST.
  send("\x1B]52;c;" + base64(text) + "\x1B\\");
}

std::vector<KeySequence> TerminalScreen::terminfo_key_sequences() const {
  std::vector<KeySequence> keys;
  keys.reserve(terminfo_function_keys);
  for (int n = 1; n <= terminfo_function_keys; ++n) {
    const std::string name = "kf" + std::to_string(n);
    const std::string bytes = terminfo_string(name.c_str());
    const auto key = terminfo_function_key(n);
    if (!bytes.empty() && key) keys.push_back({bytes, *key});
  }
  return keys;
}

}  // namespace host
