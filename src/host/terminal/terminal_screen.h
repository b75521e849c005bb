// The second step of drawing, and the only code that writes to the terminal:
// the PC's changed cells and its cursor, encoded at the terminfo level, the
// bell, and the terminal's modes taken and given back.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/frame_diff.h"
#include "host/terminal/host_message.h"
#include "host/terminal/key_sequences.h"
#include "host/terminal/palette.h"
#include "host/terminal/session_recording.h"
#include "host/terminal/terminal_encoder.h"
#include "pc/machine.h"

namespace host {

struct ScreenOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;
  bool no_color = false;  // NO_COLOR: the monochrome adapter's attributes, no colour
  // --record: every byte the terminal takes, and its size, go here too.
  SessionRecording* recording = nullptr;
};

class TerminalScreen {
 public:
  // The PC's screen needs rows 0-23 and columns 0-78.
  static constexpr int min_rows = 24, min_columns = 80;

  // Takes the terminal on standard input and output: raw input without echo
  // (so Ctrl-C, Ctrl-Z and Ctrl-\ are keys, not signals), keypad transmit
  // mode, bracketed paste, the alternate screen, colours; the crash restore is armed first.
  // Null, with a one-line reason in `error`, when the terminal cannot be
  // driven.
  static std::unique_ptr<TerminalScreen> open(const ScreenOptions& options, std::string& error);
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
  ~TerminalScreen();

  // Shows the displayed page (80 x 25 cells, character byte first) and the
  // cursor, sending only what changed; on a terminal below 80 x 24, a
  // message asking for more room instead. Below the PC's screen, where the
  // terminal has rows to spare, the key bar (or the message said); the
  // title says how to get help and quit. While earlier output is still
  // owed nothing new is encoded: the cells stay "not shown" and the next
  // show after the terminal has taken it sends them.
  void show(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor);
  // Says `text` for a few seconds outside the PC's screen: on the key bar,
  // or in the terminal's title where there is no room for a bar. Shown at
  // the next show().
  void say(std::string_view text);
  // When what is said runs out: show() must be called again then.
  std::optional<HostMessage::Clock::time_point> message_deadline() const {
    return message_.deadline();
  }
  // Whether the locale shows UTF-8 (for the texts said).
  bool utf8() const { return utf8_; }
  // The terminal's size has changed: take it from the kernel, repaint.
  void follow_resize();
  // The terminal's screen is lost: everything is sent again at the next show.
  void repaint();
  void bell();

  // Gives the terminal back while the process is stopped, and takes it again.
  void suspend();
  void resume();

  // Gives the terminal back for good: its own modes, cursor, colours, keypad
  // mode, the normal screen. Waits a while for a slow terminal to take the
  // bytes, half a second at most once a terminating signal has come.
  void close();
  // After close: leaves `page` on the terminal's normal screen, as on the PC
  // after the program ended, with the cursor where the PC's stands.
  void leave_picture(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor);

  // Output is written without blocking, to a description of the terminal
  // of calbrix's own (one that another program has made non-blocking is no
  // different). What the terminal does not take at once is owed.
  bool owes_output() const { return !owed_.empty(); }
  // The descriptor to poll for room while output is owed.
  int output_fd() const { return out_fd_; }
  // Writes what the terminal takes of the owed output now.
  void write_owed();
  // A write has failed for good: the terminal is gone.
  bool gone() const { return gone_; }

  // terminfo's function-key strings for the terminal in use (kf1-kf63).
  std::vector<KeySequence> terminfo_key_sequences() const;

 private:
  TerminalScreen(const ScreenOptions& options, ColorDepth depth);
  void take();
  void give_back();
  // The one sequence that gives the terminal back, from whatever state it
  // is in: every ending sends it, the crash handler included.
  std::string give_back_bytes() const;
  void arm_crash_restore() const;
  void open_output();
  void read_size();
  void show_size_message();
  bool has_key_bar() const;
  std::string key_bar();
  std::string title();
  std::string clear_key_bar();
  void send(std::string_view bytes);
  // Waits until the owed output is taken, or the time allowed has passed.
  void wait_for_owed();

  SessionRecording* recording_;
  bool open_ = false;  // the terminal is ours
  termios saved_modes_{};
  int out_fd_ = STDOUT_FILENO;
  bool own_out_fd_ = false;
  std::string owed_;
  bool gone_ = false;
  bool stalled_ = false;  // an ending found the terminal taking nothing
  TerminalEncoder encoder_;
  int rows_ = FrameDiff::rows, columns_ = FrameDiff::columns;
  FrameDiff diff_;
  bool must_clear_ = true;  // the next show starts with a clear screen
  bool showing_message_ = false;
  // Capabilities used outside the encoder.
  std::string enter_screen_, exit_screen_, keypad_on_, keypad_off_, bell_, clear_to_eol_;
  std::string paste_on_, paste_off_;
  // The title's strings; empty where the terminal cannot give the title
  // back, so that calbrix leaves it alone.
  std::string title_push_, title_pop_, title_start_, title_end_;
  bool utf8_ = false;
  HostMessage message_;
  bool key_bar_stale_ = true;   // the bar must be drawn again
  bool key_bar_shown_ = false;  // a bar stands on the terminal's screen
  std::string title_shown_;     // the title last set; empty before that
};

}  // namespace host
