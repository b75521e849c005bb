#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace host {

namespace {

constexpr std::array<int, 6> piped_signals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT};
constexpr std::array<int, 7> crash_signals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGQUIT, SIGSYS};

int pipe_fds[2] = {-1, -1};

void on_piped_signal(int sig) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(sig);
  // A full pipe loses the byte; the loop has plenty to wake up for then.
  [[maybe_unused]] const ssize_t written = write(pipe_fds[1], &byte, 1);
  errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// What the crash handler needs, prepared beforehand: it may only make
// async-signal-safe calls.
termios crash_modes{};
std::array<char, 512> crash_bytes{};
std::size_t crash_length = 0;
volatile sig_atomic_t crash_armed = 0;

void on_crash(int sig) {
  if (crash_armed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &crash_modes);
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, crash_bytes.data(), crash_length);
  }
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  raise(sig);
}

}  // namespace

namespace signal_pipe {

bool install() {
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  for (int sig : piped_signals) set_handler(sig, on_piped_signal, SA_RESTART);
  set_handler(SIGPIPE, SIG_IGN, 0);
  for (int sig : crash_signals) set_handler(sig, on_crash, SA_RESETHAND | SA_NODEFER);
  return true;
}

void uninstall() {
  for (int sig : piped_signals) set_handler(sig, SIG_DFL, 0);
  set_handler(SIGPIPE, SIG_DFL, 0);
  for (int sig : crash_signals) set_handler(sig, SIG_DFL, 0);
  for (int& fd : pipe_fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int fd() {
  return pipe_fds[0];
}

std::vector<int> take() {
  std::vector<int> signals;
  std::array<unsigned char, 64> buffer{};
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    signals.insert(signals.end(), buffer.begin(), buffer.begin() + n);
  }
  return signals;
}

void stop_process() {
  set_handler(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  set_handler(SIGTSTP, on_piped_signal, SA_RESTART);
}

}  // namespace signal_pipe

void arm_crash_restore(const termios& modes, std::string_view restore) {
  crash_armed = 0;
  crash_modes = modes;
  crash_length = std::min(restore.size(), crash_bytes.size());
  std::memcpy(crash_bytes.data(), restore.data(), crash_length);
  crash_armed = 1;
}

void disarm_crash_restore() {
  crash_armed = 0;
}

}  // namespace host
