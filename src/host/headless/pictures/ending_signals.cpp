/*
 * Puts one handler on the signals that would end the process, so that picture files still being
 * written are deleted before the signal takes its default effect.
 */
#include "host/headless/pictures/ending_signals.h"

#include <signal.h>

#include "host/signals/process_signals.h"
#include "picture/files/replacement_file.h"

namespace host {

namespace {

void on_ending_signal(int sig, siginfo_t* info, void*) {
  // The files go first, because raising the signal with its default action ends the process.
  picture::remove_unfinished_files();
  if (process_signals::is_crash(sig)) process_signals::say_crash(sig, info);
  process_signals::raise_default(sig);
}

}  // namespace

void remove_unfinished_pictures_on_ending_signals() {
  process_signals::use_alternate_stack();
  const process_signals::SignalsHeld held;
  for (int sig = 1; sig < NSIG; ++sig) {
    // SIGKILL also ends a process by default, but the system lets no handler be set for it.
    if (!process_signals::ends_by_default(sig) || sig == SIGKILL) continue;
    const struct sigaction action = process_signals::handler_action(on_ending_signal, sig, 0);
    struct sigaction old {};
    // The C library's own signals refuse a handler; one ignored from the
    // start stays ignored.
    if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
      sigaction(sig, &old, nullptr);
    }
  }
}

}  // namespace host
