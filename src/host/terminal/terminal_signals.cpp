#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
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

#include "host/signals/process_signals.h"
#include "host/terminal/asciicast.h"
#include "picture/files/replacement_file.h"

namespace host {

namespace {

// Once a terminating signal is noted the run ends within this many seconds
// whatever happens: the ending in order takes half a second at most, even on
// a terminal that takes no output.
constexpr long watchdog_seconds = 1;

enum class Kind { left, noted, crash };

Kind kind_of(int sig) {
  if (process_signals::is_crash(sig)) return Kind::crash;
  switch (sig) {
    case SIGWINCH:
    case SIGTSTP:
    case SIGCONT:
      return Kind::noted;
    // Uncatchable, or ignored (SIGPIPE: a failed write is seen by its
    // error). The other signals whose default action does not end the
    // process ignore or stop; the shell's job control sends the stops that
    // matter as SIGTSTP.
    case SIGKILL:
    case SIGSTOP:
    case SIGPIPE:
      return Kind::left;
    default:
      return process_signals::ends_by_default(sig) ? Kind::noted : Kind::left;
  }
}

// The watchdog: a timer of calbrix's own, whose signal (a real-time one,
// which queues: no storm of others can swallow it) carries the timer's
// address. The same signal from outside is only a terminating signal.
timer_t watchdog_timer{};
bool watchdog_made = false;
int watchdog_signal = 0;
// Ignored when calbrix started: the signal from outside stays ignored.
bool watchdog_signal_ignored = false;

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

// `length` bytes written whole where the descriptor takes them: retried
// when a signal interrupts the write, and waited for a little while the
// terminal takes nothing (the descriptor does not block), without blocking
// for ever. Only async-signal-safe calls.
bool write_whole(int fd, const char* bytes, std::size_t length) {
  constexpr int max_tries = 100;
  constexpr int wait_ms = 5;
  std::size_t done = 0;
  for (int tries = 0; done < length && tries < max_tries;) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    ++tries;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, wait_ms);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return done == length;
}

// The restore's event in the recording, with only async-signal-safe calls:
// the time is written right before the prepared rest of the line, and the
// line is written whole.
void record_restore(CrashRestore& r) {
  if (r.record_fd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  ns = ns > r.record_start_ns ? ns - r.record_start_ns : 0;
  char* const time_end = r.line.data() + asciicast::time_room;
  const char* const begin =
      asciicast::put_time_before(time_end, static_cast<std::uint64_t>(ns / 1000));
  write_whole(r.record_fd, begin, static_cast<std::size_t>(time_end + r.line_length - begin));
}

void restore_for_crash() {
  const int slot = crash_slot;
  if (slot < 0) return;
  CrashRestore& r = crash_slots[static_cast<std::size_t>(slot)];
  while (tcsetattr(STDIN_FILENO, TCSANOW, &r.modes) != 0 && errno == EINTR) {
  }
  if (write_whole(r.fd, r.bytes.data(), r.length)) record_restore(r);
}

bool is_watchdog(int sig, const siginfo_t* info) {
  return sig == watchdog_signal && info && info->si_code == SI_TIMER &&
         info->si_value.sival_ptr == &watchdog_timer;
}

void start_watchdog() {
  if (!watchdog_made) return;
  itimerspec when{};
  when.it_value.tv_sec = watchdog_seconds;
  timer_settime(watchdog_timer, 0, &when, nullptr);
}

void on_noted_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (is_watchdog(sig, info)) {
    // The ending in order has not finished in time.
    if (terminating != 0) {
      restore_for_crash();
      picture::remove_unfinished_files();  // an F12 shot cut short
      _exit(128 + terminating);
    }
    errno = saved_errno;
    return;
  }
  if (sig == watchdog_signal && watchdog_signal_ignored) return;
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
        start_watchdog();
      }
      break;
  }
  // A full pipe has a wake-up waiting already; the flag is what counts.
  const unsigned char byte = 1;
  [[maybe_unused]] const ssize_t written = write(pipe_fds[1], &byte, 1);
  errno = saved_errno;
}

// The terminal first, then the word on it: on the normal screen, where it
// is read.
void on_crash(int sig, siginfo_t* info, void*) {
  restore_for_crash();
  picture::remove_unfinished_files();
  process_signals::say_crash(sig, info);
  process_signals::raise_default(sig);
}

struct SavedAction {
  bool saved = false;
  struct sigaction action {};
};
std::array<SavedAction, NSIG> saved_actions{};

struct sigaction handling(int sig, void (*handler)(int, siginfo_t*, void*)) {
  return process_signals::handler_action(handler, sig, 0);
}

struct sigaction ignoring() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return action;
}

void set_handler(int sig, void (*handler)(int, siginfo_t*, void*)) {
  const struct sigaction action = handling(sig, handler);
  sigaction(sig, &action, nullptr);
}

bool make_watchdog() {
  if (watchdog_made) return true;
  watchdog_signal = SIGRTMIN;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = watchdog_signal;
  event.sigev_value.sival_ptr = &watchdog_timer;
  watchdog_made = timer_create(CLOCK_MONOTONIC, &event, &watchdog_timer) == 0;
  return watchdog_made;
}

}  // namespace

namespace terminal_signals {

bool install() {
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  if (!make_watchdog()) return false;
  process_signals::use_alternate_stack();
  terminating = 0;
  resize_noted = 0;
  stop_noted = 0;
  continued_noted = 0;
  const process_signals::SignalsHeld held;
  for (int sig = 1; sig < NSIG; ++sig) {
    const Kind kind = kind_of(sig);
    if (kind == Kind::left && sig != SIGPIPE) continue;
    SavedAction& saved = saved_actions[static_cast<std::size_t>(sig)];
    const struct sigaction action = sig == SIGPIPE        ? ignoring()
                                    : kind == Kind::crash ? handling(sig, on_crash)
                                                          : handling(sig, on_noted_signal);
    // The C library's own signals refuse a handler.
    if (sigaction(sig, &action, &saved.action) != 0) continue;
    // Ignored by whoever started calbrix (nohup, a shell's background job):
    // left so, apart from the resize, continuing and the watchdog's signal.
    if (saved.action.sa_handler == SIG_IGN && kind == Kind::noted && sig != SIGWINCH &&
        sig != SIGCONT && sig != watchdog_signal) {
      sigaction(sig, &saved.action, nullptr);
      continue;
    }
    saved.saved = true;
    if (sig == watchdog_signal) watchdog_signal_ignored = saved.action.sa_handler == SIG_IGN;
  }
  return true;
}

void uninstall() {
  if (watchdog_made) {
    timer_delete(watchdog_timer);
    watchdog_made = false;
  }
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
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  set_handler(SIGTSTP, on_noted_signal);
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
