/*
 * Runs a program on a new pseudo-terminal and plays the user at its other end. spawn returns a
 * session only once the program's exec has succeeded, and leaves the master non-blocking, which
 * the reading and writing here depend on. Output passes through read_available, which adds it to
 * output_ and, on request, to a timed Burst. The session reaps child_pid_ and signals
 * program_pid_; the two differ only under job control, where a small parent process stands
 * between. The functions at the end take process figures from /proc.
 */
#include "pty/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace pty {

namespace {

// Rounds up: with 0.4 ms left, a timeout of 0 would make the caller's loop spin until the
// deadline. A deadline already past gives 0, since poll takes a negative timeout as waiting
// without end.
int remaining_ms(Clock::time_point until) {
  const auto left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(0, left));
}

// The environment of the program: ours, with the terminal type and a UTF-8
// locale, and without size variables that would override the pty's; the
// options' own entries in place of ours of the same name.
std::vector<std::string> program_environment(const PtyOptions& options) {
  auto replaced = [&](std::string_view entry) {
    for (const std::string& own : options.environment) {
      // The name is compared with its equals sign, so an own entry HOME=/x replaces HOME=... but
      // not HOMEPATH=...
      const std::string_view name = std::string_view(own).substr(0, own.find('=') + 1);
      if (entry.starts_with(name)) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("TERM=") || entry.starts_with("LC_ALL=") || entry.starts_with("LINES=") ||
        entry.starts_with("COLUMNS=") || replaced(entry)) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.push_back("TERM=" + options.term);
  env.push_back("LC_ALL=C.UTF-8");
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the exec. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_program(char* const* argv, char* const* envp, int report_fd) {
  execve(argv[0], argv, envp);
  // execve returns only when it failed. errno is saved at once, before the write can change it,
  // and spawn turns it into its error text.
  const int err = errno;
  if (report_fd >= 0) [[maybe_unused]]
    ssize_t n = ::write(report_fd, &err, sizeof err);
  _exit(127);
}

// The job-control parent: puts the program into a foreground process group
// of its own, tells the session its pid, and exits as the program does. It
// ignores SIGHUP, so that it still reports the program's end after a hangup.
[[noreturn]] void run_job_parent(char* const* argv, char* const* envp, int pid_fd, int report_fd) {
  signal(SIGHUP, SIG_IGN);
  const pid_t program = fork();
  if (program < 0) _exit(126);
  if (program == 0) {
    // A process that is not yet in the foreground may only take it with
    // SIGTTOU ignored.
    signal(SIGTTOU, SIG_IGN);
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    // An ignored signal stays ignored across exec, so without this the program would inherit the
    // parent's deafness to hangups.
    signal(SIGHUP, SIG_DFL);
    exec_program(argv, envp, report_fd);
  }
  // Parent and child both set the group, because either may run first. Whichever comes second
  // changes nothing.
  setpgid(program, program);
  [[maybe_unused]] ssize_t n = ::write(pid_fd, &program, sizeof program);
  close(pid_fd);
  // This process never execs, so its copy would keep the pipe open, and spawn would wait for the
  // end of file until the program exits.
  if (report_fd >= 0) close(report_fd);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // Dies by the same signal, so that wait_exit sees what happened to the program itself. The
    // default action must be restored and the signal unblocked for that; the _exit is for a signal
    // that still does not kill.
    signal(sig, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// A file that cannot be opened gives an empty text, which the callers report as no value. That is
// the normal case for a process that has gone.
std::string read_text_file(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The fields of /proc/<pid>/stat after the command name, which may itself
// hold blanks and parentheses: field 3 (state) is the first.
std::optional<std::vector<std::string>> stat_fields(pid_t pid) {
  const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
  // Searches from the end: in "42 (a) b) S 1" the last parenthesis closes the name, and the fields
  // start with S.
  const auto close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close_paren + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

std::unique_ptr<PtySession> PtySession::spawn(const std::vector<std::string>& argv,
                                              const PtyOptions& options, std::string& error) {
  if (argv.empty()) {
    error = "no program to run";
    return nullptr;
  }
  std::unique_ptr<PtySession> session(new PtySession());
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (openpty(&session->master_, &slave, nullptr, nullptr, &size) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return nullptr;
  }
  // The program must not inherit the master: with a copy of its own, closing ours would not hang
  // up the terminal.
  fcntl(session->master_, F_SETFD, FD_CLOEXEC);
  if (options.raw) {
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
  }
  // Read after raw mode is applied and before the program exists, so this is the state the program
  // finds.
  tcgetattr(slave, &session->initial_modes_);

  // All strings and pointer lists are built before the fork, because allocating memory is not
  // allowed in the child.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = program_environment(options);
  const std::vector<char*> arg_pointers = pointers(args);
  const std::vector<char*> env_pointers = pointers(env);

  // The exec's failure comes back through a pipe that exec closes.
  int report[2] = {-1, -1};
  int pid_pipe[2] = {-1, -1};
  if (pipe2(report, O_CLOEXEC) != 0 || (options.job_control && pipe2(pid_pipe, O_CLOEXEC) != 0)) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(slave);
    return nullptr;
  }
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(slave);
    for (int fd : {report[0], report[1], pid_pipe[0], pid_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
    return nullptr;
  }
  if (child == 0) {
    // The job-control parent never execs, so close-on-exec would leave it
    // holding the master: the terminal could then never hang up.
    close(session->master_);
    close(report[0]);
    if (pid_pipe[0] >= 0) close(pid_pipe[0]);
    if (login_tty(slave) != 0) _exit(126);
    // The flag belongs to the open terminal, not to the descriptor, so it holds for standard
    // output and error too.
    if (options.nonblocking)
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    if (options.job_control) {
      run_job_parent(arg_pointers.data(), env_pointers.data(), pid_pipe[1], report[1]);
    }
    exec_program(arg_pointers.data(), env_pointers.data(), report[1]);
  }
  close(slave);
  // Our copy of the writing end has to go, or the read below would never see the end of file that
  // means success.
  close(report[1]);
  // Set before the checks that follow, so that on their failure the session's destructor kills and
  // reaps the child.
  session->child_pid_ = child;
  session->program_pid_ = child;
  if (options.job_control) {
    close(pid_pipe[1]);
    pid_t program = -1;
    // Comes up short when the parent could not fork: it exits without writing, which closes the
    // pipe.
    const ssize_t n = read(pid_pipe[0], &program, sizeof program);
    close(pid_pipe[0]);
    if (n != sizeof program) {
      close(report[0]);
      error = "the job-control parent did not start the program";
      return nullptr;
    }
    session->program_pid_ = program;
  }
  int exec_error = 0;
  // Blocks until the exec is decided. A successful exec closes the pipe and gives 0 bytes; a
  // failed one sends its errno.
  const ssize_t n = read(report[0], &exec_error, sizeof exec_error);
  close(report[0]);
  if (n == sizeof exec_error) {
    error = "cannot run " + argv[0] + ": " + std::strerror(exec_error);
    return nullptr;
  }
  fcntl(session->master_, F_SETFL, fcntl(session->master_, F_GETFL) | O_NONBLOCK);
  return session;
}

PtySession::~PtySession() {
  if (!reaped_ && child_pid_ > 0) {
    // Killing the job-control parent would not end the program, so both are killed. After a
    // successful wait_exit neither is touched, since the pids may then belong to other processes.
    if (program_pid_ != child_pid_) kill(program_pid_, SIGKILL);
    kill(child_pid_, SIGKILL);
    while (waitpid(child_pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

std::optional<termios> PtySession::modes() const {
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return std::nullopt;
  return t;
}

// Reads until nothing is left and returns false once the terminal has ended. Bytes of one read
// share one time; first keeps that of the earliest read, last moves with each.
bool PtySession::read_available(Burst* burst) {
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      const auto now = Clock::now();
      if (burst) {
        if (burst->bytes.empty()) burst->first = now;
        burst->last = now;
        burst->bytes.append(buffer.data(), static_cast<std::size_t>(n));
      }
      output_.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // EIO: no process has the pty open any more
  }
}

bool PtySession::write(std::string_view bytes, milliseconds timeout) {
  if (master_ < 0) return false;
  const auto until = Clock::now() + timeout;
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (Clock::now() >= until) return false;
    pollfd fd{master_, POLLIN | POLLOUT, 0};
    poll(&fd, 1, remaining_ms(until));
    // A program blocked on writing its output reads no input, so both sides would wait for each
    // other. Taking its output here frees it; these bytes go into output_ but into no Burst.
    if ((fd.revents & POLLIN) && !read_available(nullptr)) return false;
  }
  return true;
}

// With quiet 30 and limit 2000, bytes at 5 and 20 ms end the burst at 50 ms. With no byte at all
// it ends at 30 ms, or at 2000 ms with wait_for_first. The limit holds even while output keeps
// coming.
Burst PtySession::read_until_quiet(milliseconds quiet, milliseconds limit, bool wait_for_first) {
  Burst burst;
  const auto start = Clock::now();
  const auto until = start + limit;
  for (;;) {
    const auto now = Clock::now();
    const auto quiet_end =
        burst.bytes.empty() ? (wait_for_first ? until : start + quiet) : burst.last + quiet;
    const auto wake = std::min(quiet_end, until);
    if (now >= wake) break;
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, remaining_ms(wake));
    if (ready > 0) {
      // The read comes first, so a program's last bytes are in the burst even when the hangup is
      // seen in the same poll.
      if (!read_available(&burst) || (fd.revents & (POLLHUP | POLLERR))) {
        burst.ended = true;
        break;
      }
    }
  }
  return burst;
}

bool PtySession::read_until(const std::function<bool(std::string_view)>& done,
                            milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    // The test sees all output collected since the start, not only what is new, so a condition
    // already met returns without waiting.
    if (done(output_)) return true;
    if (Clock::now() >= until || master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, remaining_ms(until)) > 0) {
      if (!read_available(nullptr)) return done(output_);
    }
  }
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel tells the terminal's foreground process group of a changed size with SIGWINCH.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtySession::send_signal(int sig) const {
  return kill(program_pid_, sig) == 0;
}

std::optional<ExitStatus> PtySession::wait_exit(milliseconds timeout, bool drain) {
  if (reaped_) return std::nullopt;
  const auto until = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child_pid_, &status, WNOHANG);
    if (done == child_pid_) {
      // From here on the pid is no longer ours, so the destructor leaves it alone and a second
      // call gives no status.
      reaped_ = true;
      ExitStatus result;
      result.exited = WIFEXITED(status);
      if (result.exited) result.code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
      return result;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= until) return std::nullopt;
    // Keep the pty drained, so that a program writing its last picture is
    // never blocked on a full buffer.
    if (master_ >= 0 && drain) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 2) > 0) read_available(nullptr);
    } else {
      std::this_thread::sleep_for(milliseconds(2));
    }
  }
}

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exit " + std::to_string(status.code);
  return "signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

std::optional<std::uint64_t> cpu_time_ns(pid_t pid) {
  std::istringstream in(read_text_file("/proc/" + std::to_string(pid) + "/schedstat"));
  std::uint64_t ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return ns;
}

std::optional<std::uint64_t> cpu_ticks(pid_t pid) {
  const auto fields = stat_fields(pid);
  // utime and stime are fields 14 and 15 of stat, 12 and 13 after the name.
  if (!fields || fields->size() < 13) return std::nullopt;
  // fields starts at field 3, so field n has index n - 3: 14 and 15 are at 11 and 12.
  return std::stoull((*fields)[11]) + std::stoull((*fields)[12]);
}

std::optional<long> status_kb(pid_t pid, std::string_view field) {
  std::istringstream in(read_text_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);) {
    // The colon check demands the whole name, so VmR does not match the line of VmRSS. strtol
    // skips the blanks and stops before the unit: "VmRSS:   5120 kB" gives 5120.
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return std::nullopt;
}

std::optional<char> process_state(pid_t pid) {
  const auto fields = stat_fields(pid);
  if (!fields || fields->empty() || (*fields)[0].empty()) return std::nullopt;
  return (*fields)[0][0];
}

}  // namespace pty
