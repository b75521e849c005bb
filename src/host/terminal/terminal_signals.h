// The signals calbrix meets in a terminal. Every signal it acts on is noted
// as a flag by its handler and a byte on a pipe wakes the input loop, which
// acts on the flags: a thousand resizes are one pending resize, and a
// terminating signal is never lost to a full pipe. A crash (a fault of the
// process itself, which cannot go on) restores the terminal from the handler
// and then takes its course.
#pragma once

#include <termios.h>

#include <string_view>

#include "host/terminal/session_recording.h"

namespace host {

namespace terminal_signals {

// Handlers, in place before the terminal is taken: resize (SIGWINCH), stop
// (SIGTSTP) and continue (SIGCONT) are noted; so is every signal whose
// default action ends the process, apart from the crashes below and SIGPIPE
// (ignored: a failed write is seen by its error). Signals that were ignored
// when calbrix started (nohup) stay ignored. No handler restarts a call it
// interrupts, and none is interrupted by another. The first terminating
// signal starts a watchdog, a timer of calbrix's own (its signal is the
// first real-time one, known by the timer it carries, so that no signal
// from outside passes for it): if the ending in order has not finished a
// second later, the terminal is given back as on a crash and calbrix exits
// with 128 + that signal's number.
bool install();
// The dispositions found at install back, the pipe closed.
void uninstall();
// The pipe's end to poll: readable when a signal has been noted.
int wake_fd();

struct Noted {
  bool resize = false;
  bool stop = false;
  bool continued = false;
};
// Empties the pipe and returns what was noted since the last call.
Noted take();
// The first terminating signal noted, or 0. It stays noted.
int terminating_signal();

// Stops the process as SIGTSTP's default action would, and returns once it
// has been continued (the SIGCONT that did so is not noted).
void stop_process();

}  // namespace terminal_signals

// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT) first puts `modes` back on standard input and writes `restore` to
// `out_fd` (whole, retried when a signal interrupts it; `out_fd` should not
// block, for a descriptor without O_NONBLOCK may keep a crash waiting on a
// stalled terminal: one that takes nothing for half a second is given up),
// then says the crash on standard error and ends the process by the
// signal's default action. The handlers run on an alternate stack, so that
// a stack that has run out (a small ulimit -s) still gets the terminal
// back. When the session is recorded and the
// terminal took `restore` whole, `recorded` (the same bytes) is added to the
// recording as its last output event, so that the recording replays to what
// the terminal shows. Armed again whenever the bytes change; safe against a
// crash in the middle of re-arming.
void arm_crash_restore(const termios& modes, std::string_view restore, int out_fd,
                       const PreparedOutput& recorded = {});
void disarm_crash_restore();
// What a crash would do to the terminal, done now and disarmed: for a
// give-back that cannot be done in order (no memory left to do it).
void restore_as_on_crash();

}  // namespace host
