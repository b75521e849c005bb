#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "host/terminal/asciicast.h"
#include "picture/files/replacement_file.h"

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

constexpr std::size_t restore_capacity = 1024;
// The recording's event line: its time is put in at the crash, in the room
// left before the rest of the line. A byte of the restore takes at most six
// characters in a JSON string (\u00xx), and the string its two quotes.
constexpr std::size_t line_capacity =
    asciicast::time_room + asciicast::rest_length({}) + 6 * restore_capacity + 2;

// What the crash handler needs, prepared beforehand (it may only make
// async-signal-safe calls), in two slots: re-arming fills the one not in
// use and then switches, so a crash always finds a whole one.
struct CrashRestore {
  termios modes{};
  std::array<char, restore_capacity> bytes{};
  std::size_t length = 0;
  int fd = -1;
  // The recording, if any: its file, its start on the steady clock (which
  // is CLOCK_MONOTONIC) in nanoseconds, and the event line after the time.
  int record_fd = -1;
  long long record_start_ns = 0;
  std::array<char, line_capacity> line{};
  std::size_t line_length = 0;
};
std::array<CrashRestore, 2> crash_slots{};
volatile sig_atomic_t crash_slot = -1;  // -1: disarmed

// The restore's event in the recording, with only async-signal-safe calls:
// the time is written right before the prepared rest of the line, and the
// line goes in one write.
void record_restore(CrashRestore& r) {
  if (r.record_fd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  ns = ns > r.record_start_ns ? ns - r.record_start_ns : 0;
  char* const time_end = r.line.data() + asciicast::time_room;
  const char* const begin =
      asciicast::put_time_before(time_end, static_cast<std::uint64_t>(ns / 1000));
  [[maybe_unused]] const ssize_t written =
      write(r.record_fd, begin, static_cast<std::size_t>(time_end + r.line_length - begin));
}

void restore_for_crash() {
  const int slot = crash_slot;
  if (slot < 0) return;
  CrashRestore& r = crash_slots[static_cast<std::size_t>(slot)];
  tcsetattr(STDIN_FILENO, TCSANOW, &r.modes);
  const ssize_t written = write(r.fd, r.bytes.data(), r.length);
  if (written == static_cast<ssize_t>(r.length)) record_restore(r);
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
        picture::remove_unfinished_files();  // an F12 shot cut short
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
  picture::remove_unfinished_files();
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

void arm_crash_restore(const termios& modes, std::string_view restore, int out_fd,
                       const PreparedOutput& recorded) {
  const int next = crash_slot == 0 ? 1 : 0;
  CrashRestore& slot = crash_slots[static_cast<std::size_t>(next)];
  slot.modes = modes;
  slot.length = std::min(restore.size(), slot.bytes.size());
  std::memcpy(slot.bytes.data(), restore.data(), slot.length);
  slot.fd = out_fd;
  // Recorded only when the event holds every byte the terminal is given.
  const std::size_t line_length = asciicast::rest_length(recorded.json);
  slot.record_fd = -1;
  if (recorded.fd >= 0 && restore.size() <= slot.bytes.size() &&
      asciicast::time_room + line_length <= slot.line.size()) {
    asciicast::put_rest(asciicast::EventKind::output, recorded.json,
                        slot.line.data() + asciicast::time_room);
    slot.line_length = line_length;
    slot.record_start_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(recorded.start.time_since_epoch())
            .count();
    slot.record_fd = recorded.fd;
  }
  crash_slot = next;
}

void disarm_crash_restore() {
  crash_slot = -1;
}

void restore_as_on_crash() {
  restore_for_crash();
  disarm_crash_restore();
}

}  // namespace host
