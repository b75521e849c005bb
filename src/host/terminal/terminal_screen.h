// The only code that writes to the terminal: the frames FrameComposer makes
// of the PC's screen, sent without blocking, the bell, and the terminal's
// modes taken and given back.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/frame_composer.h"
#include "host/terminal/host_message.h"
#include "host/terminal/key_bar.h"
#include "host/terminal/key_sequences.h"
#include "host/terminal/palette.h"
#include "host/terminal/session_recording.h"
#include "host/terminal/terminal_encoder.h"
#include "host/terminal/terminal_title.h"
#include "pc/machine.h"

namespace host {

struct ScreenOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;
  bool no_color = false;  // NO_COLOR: video attributes only, as without colours
  // --record: every byte the terminal takes, and its size, go here too.
  SessionRecording* recording = nullptr;
};

class TerminalScreen {
 public:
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
  // cursor as FrameComposer composes it, with the message said. While
  // earlier output is still owed nothing new is composed: the cells stay
  // "not shown" and the next show after the terminal has taken it sends
  // them.
  // `now` decides whether what is said has run out. Returns the bytes the
  // frame took (sent or owed).
  std::size_t show(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor,
                   HostMessage::Clock::time_point now = HostMessage::Clock::now());
  // Says `text` for a few seconds: on the key bar, in the title where there
  // is no room for a bar, or over the PC's bottom row where there is
  // neither. Shown at the next show().
  void say(std::string_view text);
  // What is true now, on the key bar in place of the keys to know and in
  // the title (the companion's context); empty for neither. Shown at the
  // next show().
  void set_context(std::string_view text) {
    if (text == context_) return;
    context_ = text;
    context_title_ = context_.empty() ? "" : context_title(context_, utf8_);
  }
  // Lines for the rows below the key bar, where the terminal has them all
  // (the window's legend); none: those rows are left alone.
  void set_legend(std::vector<std::string> lines) { legend_ = std::move(lines); }
  // Whether the terminal has the rows for a legend of `lines` lines now:
  // where it has not, the legend need not be made.
  bool legend_fits(std::size_t lines) const {
    return FrameComposer::legend_fits(rows_, columns_, lines);
  }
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
  // Whether the terminal's line modes are still those calbrix set: after
  // a stop from outside, the shell has put back its own.
  bool modes_kept() const;
  void bell();
  // Puts `text` on the system clipboard through the terminal (OSC 52),
  // where the terminal allows it: no terminal says whether it did.
  void copy_to_clipboard(std::string_view text);

  // Gives the terminal back while the process is stopped, and takes it again.
  void suspend();
  void resume();

  // Gives the terminal back for good: its own modes, cursor, colours, keypad
  // mode, the normal screen. Waits a while for a slow terminal to take the
  // bytes, half a second at most once a terminating signal has come.
  void close();
  // After close: leaves `page` on the terminal's normal screen, as on the PC
  // after the program ended, printed as lines from the shell's cursor down
  // (the shell's lines scroll up), with the cursor where the PC's stands.
  void leave_picture(std::span<const std::uint8_t> page, const pc::Machine::Cursor& cursor);
  // Where the terminal has no alternate screen, the picture is drawn over
  // the shell's screen from the top instead: what the shell showed is gone.
  bool picture_covers_shell() const { return exit_screen_.empty(); }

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
  TerminalScreen(const ScreenOptions& options, ColorDepth depth, const TitleStrings& title);
  void take();
  void give_back();
  // The one sequence that gives the terminal back, from whatever state it
  // is in: every ending sends it, the crash handler included.
  std::string give_back_bytes() const;
  void arm_crash_restore() const;
  void open_output();
  void read_size();
  void send(std::string_view bytes);
  // Writes of `bytes` until the terminal takes no more: how many it took.
  std::size_t write_what_is_taken(std::string_view bytes);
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
  termios raw_modes_{};   // the modes calbrix sets
  FrameComposer composer_;
  int rows_ = pc::video::rows, columns_ = pc::video::columns;
  // Capabilities used outside the composer.
  std::string enter_screen_, exit_screen_, keypad_on_, keypad_off_, bell_;
  std::string paste_on_, paste_off_;
  // terminfo's size for a terminal that does not tell its own: read at
  // start, so that libtinfo can be let go.
  int terminfo_rows_ = 24, terminfo_columns_ = 80;
  // Saving and giving back the title; empty where calbrix leaves it alone.
  std::string title_push_, title_pop_;
  bool utf8_ = false;
  std::string title_;  // the terminal's title while calbrix runs
  HostMessage message_;
  std::string context_, context_title_;  // and the title while it is true
  std::vector<std::string> legend_;
};

}  // namespace host
