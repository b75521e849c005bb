// A program run on a pseudo-terminal of our own, as a terminal emulator runs
// it: the benchmarks time calbrix (and cat, the raw echo baseline) through
// it, and the fault tests signal, resize, flood and hang it up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pty {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct PtyOptions {
  int rows = 25, columns = 80;
  std::string term = "xterm-256color";
  // The terminal in raw mode from the start, for a program that does not set
  // it itself (cat as the echo baseline).
  bool raw = false;
  // The program in a process group of its own, in the foreground, under a
  // small parent that leads the session, as a shell runs it. Only then does
  // SIGTSTP stop it: the kernel ignores stop signals sent to an orphaned
  // process group, and a session leader's own group is one.
  bool job_control = false;
  // The terminal's description O_NONBLOCK when the program starts, as
  // another program sharing the terminal may leave it.
  bool nonblocking = false;
  // More of the program's environment, NAME=VALUE each.
  std::vector<std::string> environment;
};

struct ExitStatus {
  bool exited = false;  // by exit, with `code`; else killed by `signal`
  int code = -1;
  int signal = 0;
};

// Output read from the master: the bytes and when the first and last of them
// arrived.
struct Burst {
  std::string bytes;
  Clock::time_point first{}, last{};
  bool ended = false;  // the program's side of the pty has closed
};

class PtySession {
 public:
  // Starts argv (argv[0] a path) with the pty as its controlling terminal and
  // standard streams, TERM and a UTF-8 locale set. Null, with the reason in
  // `error`, when no pty can be had or the program cannot be started.
  static std::unique_ptr<PtySession> spawn(const std::vector<std::string>& argv,
                                           const PtyOptions& options, std::string& error);
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Kills a program still running and closes the master.
  ~PtySession();

  // The program's process (under job control, not the parent's).
  pid_t pid() const { return program_pid_; }
  int master_fd() const { return master_; }

  // The pty's modes before the program started, and now.
  const termios& initial_modes() const { return initial_modes_; }
  std::optional<termios> modes() const;

  // Writes all of `bytes` as the terminal's keyboard would, reading output
  // meanwhile so that neither side can block the other. False on timeout or
  // when the pty is gone.
  bool write(std::string_view bytes, milliseconds timeout = milliseconds(5000));

  // Reads until `quiet` has passed without a byte (counted from the call when
  // nothing comes, or, with `wait_for_first`, from the first byte however
  // late it comes) or `limit` has passed.
  Burst read_until_quiet(milliseconds quiet, milliseconds limit, bool wait_for_first = false);
  // Reads until `done` holds for everything read since the last
  // clear_output(), or until the timeout or the end of output. True if it
  // held.
  bool read_until(const std::function<bool(std::string_view)>& done, milliseconds timeout);
  bool read_until_contains(std::string_view text, milliseconds timeout) {
    return read_until([&](std::string_view out) { return out.find(text) != out.npos; }, timeout);
  }
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }

  // The terminal's window changes size; the kernel sends SIGWINCH.
  void resize(int rows, int columns);
  // The terminal goes away: the program's side hangs up.
  void close_master();
  // Sends a signal to the program.
  bool send_signal(int sig) const;

  // Waits for the program (or its job-control parent, which exits as the
  // program did) to end; nothing on timeout. Reads the output meanwhile
  // unless `drain` is false (a terminal that takes nothing).
  std::optional<ExitStatus> wait_exit(milliseconds timeout, bool drain = true);

 private:
  PtySession() = default;
  // One read of what is there; false at the end of output.
  bool read_available(Burst* burst);

  int master_ = -1;
  pid_t child_pid_ = -1;    // the process this one waits for
  pid_t program_pid_ = -1;  // the program itself
  bool reaped_ = false;
  termios initial_modes_{};
  std::string output_;
};

// "exit 0", "signal 15 (Terminated)", ...
std::string describe(const ExitStatus& status);

// Whether two sets of terminal modes are the same in everything a program
// can change: the four flag words and the control characters.
bool same_modes(const termios& a, const termios& b);

// Nanoseconds the process has run on a CPU, from /proc/<pid>/schedstat;
// nothing where the kernel does not keep it.
std::optional<std::uint64_t> cpu_time_ns(pid_t pid);
// User and system time in clock ticks, from /proc/<pid>/stat.
std::optional<std::uint64_t> cpu_ticks(pid_t pid);
// A field of /proc/<pid>/status in kB (VmHWM, VmRSS).
std::optional<long> status_kb(pid_t pid, std::string_view field);
// The state letter of /proc/<pid>/stat (R, S, T, Z ...).
std::optional<char> process_state(pid_t pid);

}  // namespace pty
