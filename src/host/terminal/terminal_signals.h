// The signals calbrix meets in a terminal. Those it acts on (resize, stop
// requests, job control) arrive through a pipe that the input loop polls, so
// nothing happens inside a handler; a crash restores the terminal from the
// handler itself and then takes its course.
#pragma once

#include <termios.h>

#include <string_view>
#include <vector>

namespace host {

namespace signal_pipe {

// Handlers for SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP and SIGCONT that
// write the signal's number into the pipe; SIGPIPE is ignored. Installed
// before the terminal is taken.
bool install();
// The default dispositions back, the pipe closed.
void uninstall();
// The pipe's end to poll.
int fd();
// The signals that have arrived since the last call, in order.
std::vector<int> take();
// Stops the process as SIGTSTP's default action would, and returns once it
// has been continued.
void stop_process();

}  // namespace signal_pipe

// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS)
// first puts these terminal modes back on standard input and writes
// `restore` (attributes, cursor, keypad, alternate screen) to standard output.
void arm_crash_restore(const termios& modes, std::string_view restore);
void disarm_crash_restore();

}  // namespace host
