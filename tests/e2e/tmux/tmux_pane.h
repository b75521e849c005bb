// One tmux pane running a command, on a tmux server of its own, for driving
// calbrix as a person at a terminal would: keys in, screen out.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct PaneOptions {
  int width = 80;
  int height = 25;
  std::string term = "tmux-256color";  // TERM inside the pane
  std::string locale = "C.UTF-8";      // LANG and LC_ALL inside the pane
};

class TmuxPane {
 public:
  // Starts the server and the pane; `command` runs under sh -c.
  TmuxPane(const std::string& command, const PaneOptions& options = {});
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;
  ~TmuxPane();

  // Keys by tmux's names (F1, S-F1, M-F1, Escape, Enter, BSpace, a ...), in
  // one send-keys.
  void send_keys(const std::vector<std::string>& keys) const;
  // Raw bytes, as a terminal would send them.
  void send_bytes(const std::string& bytes) const;
  // Text pasted at once, as from the clipboard: between the bracketed paste
  // marks where the program has asked for them.
  void paste(const std::string& text) const;

  // The screen as plain text, or with SGR sequences (-e); every line whole.
  std::string capture(bool with_escapes = false) const;
  // The scrollback and the screen, as plain text.
  std::string history() const;
  // A tmux format about the pane, such as #{cursor_x}.
  std::string display(const std::string& format) const;
  void resize(int width, int height) const;
  void kill_pane() const;

  // Any other tmux command on this pane's server (set-option, show-buffer);
  // what it prints.
  std::string command(const std::vector<std::string>& args) const { return tmux(args); }

  // How often the bell has rung in the pane.
  int bells() const;

  // The process that runs `command` (the shell).
  int shell_pid() const;

  // Polls `done` until it holds or the time is up; true if it held.
  static bool wait_until(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `text` is on the screen.
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Where the pane's command can leave files.
  const std::string& dir() const { return dir_; }

 private:
  std::string tmux(const std::vector<std::string>& args) const;

  std::string dir_;
  std::string socket_;
};

// Is tmux there to run?
bool tmux_available();

// The pid of a child of `parent` whose command name is `name`, or 0.
int child_pid(int parent, const std::string& name);

// User and system CPU time of a process, in clock ticks.
long cpu_ticks(int pid);

// A file's contents, or "" when it cannot be read.
std::string read_text_file(const std::string& path);

// `text` as one sh word.
std::string shell_quote(const std::string& text);

}  // namespace e2e
