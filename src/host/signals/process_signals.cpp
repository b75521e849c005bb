#include "host/signals/process_signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace host::process_signals {

namespace {

struct Crash {
  int sig;
  std::string_view name;
};
constexpr std::array<Crash, 7> crashes = {{{SIGSEGV, "SIGSEGV"},
                                           {SIGBUS, "SIGBUS"},
                                           {SIGFPE, "SIGFPE"},
                                           {SIGILL, "SIGILL"},
                                           {SIGTRAP, "SIGTRAP"},
                                           {SIGSYS, "SIGSYS"},
                                           {SIGABRT, "SIGABRT"}}};

// Room for the handlers, however little the stack had left: they restore
// the terminal and remove files, a few system calls.
constexpr std::size_t alternate_stack_size = std::size_t{64} << 10;
alignas(64) char alternate_stack[alternate_stack_size];

// The stack as main found it: its top (near enough: main's frame) and its
// limit, or 0 when it has none.
std::uintptr_t stack_top = 0;
std::uintptr_t stack_limit = 0;
// Below the lowest page the stack may grow to, the kernel keeps a gap that
// nothing is mapped into (stack_guard_gap, 256 pages).
constexpr std::uintptr_t guard_gap = std::uintptr_t{1} << 20;

// A line built without the C library's formatting, for a handler.
class Line {
 public:
  Line& operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), room_.size() - length_);
    std::copy_n(text.data(), n, room_.data() + length_);
    length_ += n;
    return *this;
  }
  Line& operator<<(std::uintmax_t number) {
    std::array<char, 24> digits{};
    std::size_t at = digits.size();
    do {
      digits[--at] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    return *this << std::string_view(digits.data() + at, digits.size() - at);
  }
  void write_to(int fd) const {
    std::size_t done = 0;
    while (done < length_) {
      const ssize_t n = ::write(fd, room_.data() + done, length_ - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        return;
      }
    }
  }

 private:
  std::array<char, 160> room_{};
  std::size_t length_ = 0;
};

}  // namespace

bool ends_by_default(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGCONT:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return sig > 0 && sig < NSIG;
  }
}

bool is_crash(int sig) {
  return std::any_of(crashes.begin(), crashes.end(),
                     [sig](const Crash& c) { return c.sig == sig; });
}

void use_alternate_stack() {
  static bool done = false;
  if (done) return;
  done = true;
  volatile char here = 0;
  stack_top = reinterpret_cast<std::uintptr_t>(&here);
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    stack_limit = static_cast<std::uintptr_t>(limit.rlim_cur);
  }
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);
}

void say_crash(int sig, const siginfo_t* info) noexcept {
  // Sent by another process (kill -SEGV): an ending, not a fault to tell of.
  if (info && (info->si_code == SI_USER || info->si_code == SI_QUEUE) && info->si_pid != getpid()) {
    return;
  }
  const int saved_errno = errno;
  std::string_view name;
  for (const Crash& c : crashes) {
    if (c.sig == sig) name = c.name;
  }
  Line line;
  line << "calbrix: crashed by ";
  if (name.empty()) {
    line << "signal " << static_cast<std::uintmax_t>(sig);
  } else {
    line << name;
  }
  const auto address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
  const bool fault = (sig == SIGSEGV || sig == SIGBUS) && info && info->si_code > 0;
  if (fault && stack_limit > 0 && stack_top > stack_limit + guard_gap && address <= stack_top &&
      address >= stack_top - stack_limit - guard_gap) {
    line << ": the stack ran out; its limit (ulimit -s) is " << stack_limit / 1024
         << " KiB, give it more";
  }
  line << "\n";
  line.write_to(STDERR_FILENO);
  errno = saved_errno;
}

void raise_default(int sig) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  ::raise(sig);  // pending while the handler holds it
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

struct sigaction handler_action(void (*handler)(int, siginfo_t*, void*), int sig, int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigfillset(&action.sa_mask);
  if (flags & SA_NODEFER) sigdelset(&action.sa_mask, sig);
  action.sa_flags = flags | SA_SIGINFO | SA_ONSTACK;
  return action;
}

}  // namespace host::process_signals
