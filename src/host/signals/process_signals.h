// What calbrix's signal handlers share, in the terminal and headless: which
// signals end a process, an alternate stack for the handlers, and the line
// a crash says.
#pragma once

#include <signal.h>

namespace host::process_signals {

// Whether the signal's default action ends the process (signal(7): Term
// and Core), the real-time signals included.
bool ends_by_default(int sig);

// The faults of the process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT), after which it cannot go on.
bool is_crash(int sig);

// Gives the process an alternate signal stack, once: a handler installed
// with SA_ONSTACK then runs even when the stack has run out (a small
// ulimit -s). Called at the start of main, whose frame marks the stack's
// top for say_crash.
void use_alternate_stack();

// Says on standard error, in one line, that calbrix crashed and by which
// signal; for a fault just below the stack, that the stack ran out and
// what its limit is. A crash signal sent by another process says nothing. Only async-signal-safe
// calls: for a handler installed with SA_SIGINFO.
void say_crash(int sig, const siginfo_t* info) noexcept;

// For handlers that end the process by the signal once they are done: the
// default action back and the signal raised again (with every other
// signal held meanwhile), so that the status is the signal's as before.
void raise_default(int sig) noexcept;

// Every signal held back while it lives: handlers put in place one
// signal at a time, each in one call that also reads the action before it,
// so that a signal that comes meanwhile waits and meets whatever is in
// place at the end (one whose ignoring is put back is dropped, as before).
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// The flags and mask every handler of calbrix is installed with: on the
// alternate stack, every other signal held while it runs (none interrupts
// its writes), `sig` itself too unless `flags` has SA_NODEFER.
struct sigaction handler_action(void (*handler)(int, siginfo_t*, void*), int sig, int flags);

}  // namespace host::process_signals
