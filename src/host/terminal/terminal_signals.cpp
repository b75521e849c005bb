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

// Faults of the process itself: it cannot go on to end in order.
constexpr std::array<int, 7> crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGTRAP, SIGSYS, SIGABRT};

// Once a terminating signal is noted the run ends within this many seconds
// whatever happens: the ending in order takes half a second at most, even on
// a terminal that takes no output.
constexpr unsigned watchdog_seconds = 1;

enum class Kind { left, noted, crash };

Kind kind_of(int sig) {
  if (std::find(crash_signals.begin(), crash_signals.end(), sig) != crash_signals.end()) {
    return Kind::crash;
  }
  switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGPIPE:
    // Their default actions ignore or stop; the shell's job control sends
    // the stops that matter as SIGTSTP.
    case SIGCHLD:
    case SIGURG:
    case SIGTTIN:
    case SIGTTOU:
      return Kind::left;
    default:
      return Kind::noted;
  }
}

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t resize_noted = 0, stop_noted = 0, continued_noted = 0;
volatile sig_atomic_t terminating = 0;

// What the crash handler needs, prepared beforehand (it may only make
// async-signal-safe calls), in two slots: re-arming fills the one not in
// use and then switches, so a crash always finds a whole one.
struct CrashRestore {
  termios modes{};
  std::array<char, 1024> bytes{};
  std::size_t length = 0;
  int fd = -1;
};
std::array<CrashRestore, 2> crash_slots{};
volatile sig_atomic_t crash_slot = -1;  // -1: disarmed

void restore_for_crash() {
  const int slot = crash_slot;
  if (slot < 0) return;
  const CrashRestore& r = crash_slots[static_cast<std::size_t>(slot)];
  tcsetattr(STDIN_FILENO, TCSANOW, &r.modes);
  [[maybe_unused]] const ssize_t written = write(r.fd, r.bytes.data(), r.length);
}

void on_noted_signal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGWINCH:
      resize_noted = 1;
      break;
    case SIGTSTP:
      stop_noted = 1;
      break;
    case SIGCONT:
      continued_noted = 1;
      break;
    default:
      if (terminating == 0) {
        terminating = sig;
        alarm(watchdog_seconds);
      } else if (sig == SIGALRM) {
        // The watchdog: the ending in order has not finished in time.
        restore_for_crash();
        _exit(128 + terminating);
      }
      break;
  }
  // A full pipe has a wake-up waiting already; the flag is what counts.
  const unsigned char byte = 1;
  [[maybe_unused]] const ssize_t written = write(pipe_fds[1], &byte, 1);
  errno = saved_errno;
}

void on_crash(int sig) {
  restore_for_crash();
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  raise(sig);
}

struct SavedAction {
  bool saved = false;
  struct sigaction action {};
};
std::array<SavedAction, NSIG> saved_actions{};

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

namespace terminal_signals {

bool install() {
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  terminating = 0;
  resize_noted = 0;
  stop_noted = 0;
  continued_noted = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    const Kind kind = kind_of(sig);
    if (kind == Kind::left && sig != SIGPIPE) continue;
    SavedAction& saved = saved_actions[static_cast<std::size_t>(sig)];
    // The C library's own signals refuse a handler.
    if (sigaction(sig, nullptr, &saved.action) != 0) continue;
    // Ignored by whoever started calbrix (nohup, a shell's background job):
    // left so, apart from the resize, continuing and the watchdog's alarm.
    if (saved.action.sa_handler == SIG_IGN && kind == Kind::noted && sig != SIGWINCH &&
        sig != SIGCONT && sig != SIGALRM) {
      continue;
    }
    saved.saved = true;
    if (sig == SIGPIPE) {
      set_handler(sig, SIG_IGN, 0);
    } else if (kind == Kind::crash) {
      set_handler(sig, on_crash, SA_RESETHAND | SA_NODEFER);
    } else {
      set_handler(sig, on_noted_signal, 0);
    }
  }
  return true;
}

void uninstall() {
  alarm(0);
  for (int sig = 1; sig < NSIG; ++sig) {
    SavedAction& saved = saved_actions[static_cast<std::size_t>(sig)];
    if (saved.saved) sigaction(sig, &saved.action, nullptr);
    saved.saved = false;
  }
  for (int& fd : pipe_fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int wake_fd() {
  return pipe_fds[0];
}

// Each flag is cleared before what it asks for is done, so a signal that
// comes meanwhile is acted on, now or at the next wake-up.
Noted take() {
  std::array<unsigned char, 256> buffer{};
  while (read(pipe_fds[0], buffer.data(), buffer.size()) > 0) {
  }
  Noted noted;
  if (resize_noted) {
    resize_noted = 0;
    noted.resize = true;
  }
  if (stop_noted) {
    stop_noted = 0;
    noted.stop = true;
  }
  if (continued_noted) {
    continued_noted = 0;
    noted.continued = true;
  }
  return noted;
}

int terminating_signal() {
  return terminating;
}

void stop_process() {
  set_handler(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  set_handler(SIGTSTP, on_noted_signal, 0);
  continued_noted = 0;
}

}  // namespace terminal_signals

void arm_crash_restore(const termios& modes, std::string_view restore, int out_fd) {
  const int next = crash_slot == 0 ? 1 : 0;
  CrashRestore& slot = crash_slots[static_cast<std::size_t>(next)];
  slot.modes = modes;
  slot.length = std::min(restore.size(), slot.bytes.size());
  std::memcpy(slot.bytes.data(), restore.data(), slot.length);
  slot.fd = out_fd;
  crash_slot = next;
}

void disarm_crash_restore() {
  crash_slot = -1;
}

}  // namespace host
