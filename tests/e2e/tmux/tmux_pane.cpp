/*
 * Runs a command in a detached tmux session and drives it by building shell command lines for the
 * tmux client. The constructor makes a private directory that holds the socket, the configuration
 * and the bell log, and the destructor stops the server and removes it all. The methods in between
 * pass their arguments through `tmux()`, which quotes them and returns what the client printed, so
 * input, capture and queries share one path. The free functions at the end read /proc to find a
 * process started in the pane and measure its CPU time.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

std::string run_shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Two digits a byte, split by spaces: ESC [ becomes "1b 5b". The loop variable is unsigned so that
// bytes from 0x80 up still index `digits` within 0 to 15.
std::string hex_bytes(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
      // added and the word opened again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

TmuxPane::TmuxPane(const std::string& command, const PaneOptions& options) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/calbrix-tmux-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  socket_ = dir_ + "/socket";
  const std::string config = dir_ + "/tmux.conf";
  // The stream is a temporary: it is closed at the end of this statement, so the file is complete
  // before tmux reads it. remain-on-exit keeps the last screen readable once the command has
  // ended, and the hook appends one line per bell for `bells()` to count.
  std::ofstream(config) << "set -g default-terminal " << options.term << "\n"
                        << "set -g default-shell /bin/sh\n"
                        << "set -g escape-time 0\n"
                        << "set -g status off\n"
                        << "set -g remain-on-exit on\n"
                        << "set -g bell-action any\n"
                        << "set-hook -g alert-bell \"run-shell 'echo >> " << dir_ << "/bells'\"\n";
  tmux({"-f", config, "new-session", "-d", "-s", "e2e", "-c", dir_, "-x",
        std::to_string(options.width), "-y", std::to_string(options.height), "-e",
        "LANG=" + options.locale, "-e", "LC_ALL=" + options.locale, command});
}

TmuxPane::~TmuxPane() {
  // The server goes first, since its socket lies in the directory removed next.
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxPane::tmux(const std::vector<std::string>& args) const {
  std::string command = "tmux -S " + shell_quote(socket_);
  for (const std::string& arg : args) command += ' ' + shell_quote(arg);
  // Errors of tmux are dropped and its exit status is not passed on; a failed command shows only
  // in what it left unprinted.
  return run_shell(command + " 2>/dev/null");
}

void TmuxPane::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxPane::send_bytes(const std::string& bytes) const {
  std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
  std::istringstream hex(hex_bytes(bytes));
  for (std::string byte; hex >> byte;) args.push_back(byte);
  tmux(args);
}

void TmuxPane::paste(const std::string& text) const {
  // The -- keeps text that starts with a dash from being read as an option.
  tmux({"set-buffer", "-b", "e2e", "--", text});
  // -p: between the bracketed paste marks, for a program that asked for them.
  tmux({"paste-buffer", "-b", "e2e", "-t", "e2e", "-d", "-p"});
}

std::string TmuxPane::capture(bool with_escapes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-N", "-t", "e2e"};
  if (with_escapes) args.push_back("-e");
  return tmux(args);
}

// Unlike `capture()`, -J joins lines that the pane's width wrapped, so long output can be searched
// whole.
std::string TmuxPane::history() const {
  return tmux({"capture-pane", "-p", "-J", "-S", "-", "-E", "-", "-t", "e2e"});
}

std::string TmuxPane::display(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", "-t", "e2e", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxPane::resize(int width, int height) const {
  tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y", std::to_string(height)});
}

void TmuxPane::kill_pane() const {
  tmux({"kill-pane", "-t", "e2e"});
}

int TmuxPane::bells() const {
  // Before the first bell there is no file, which reads as "" and counts as 0.
  const std::string lines = read_text_file(dir_ + "/bells");
  return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

int TmuxPane::shell_pid() const {
  return std::atoi(display("#{pane_pid}").c_str());
}

bool TmuxPane::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so `done` runs at least once even with a timeout of zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxPane::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return capture().find(text) != std::string::npos; }, timeout);
}

bool tmux_available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

std::string read_text_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

namespace {

// The fields of /proc/PID/stat after the command name, which may itself hold
// spaces and parentheses.
struct ProcStat {
  std::string name;
  std::vector<std::string> fields;  // from the state on
};

bool read_stat(const std::string& path, ProcStat& stat) {
  const std::string text = read_text_file(path);
  // First opening and last closing parenthesis: "42 (a) b) S 7" gives the name "a) b", then "S"
  // and "7" as fields 0 and 1.
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  stat.fields.clear();
  for (std::string field; rest >> field;) stat.fields.push_back(field);
  // Callers index up to 12 without a check of their own, relying on this one.
  return stat.fields.size() > 13;
}

}  // namespace

int child_pid(int parent, const std::string& name) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcStat stat;
    // A process may end between the listing and this read; its file then reads as empty and it is
    // passed over.
    if (!read_stat(entry.path() / "stat", stat)) continue;
    // The kernel keeps 15 bytes of a command's name.
    if (std::atoi(stat.fields[1].c_str()) == parent && stat.name == name.substr(0, 15)) {
      return std::atoi(pid.c_str());
    }
  }
  return 0;
}

long cpu_ticks(int pid) {
  ProcStat stat;
  if (!read_stat("/proc/" + std::to_string(pid) + "/stat", stat)) return -1;
  // `fields` starts at the third field of stat, so 11 and 12 are the 14th and 15th, utime and
  // stime.
  return std::atol(stat.fields[11].c_str()) + std::atol(stat.fields[12].c_str());
}

}  // namespace e2e
