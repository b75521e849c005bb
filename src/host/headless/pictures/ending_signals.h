// A headless run ended by a signal leaves no temporary file of a picture
// behind: every signal whose default action ends the process (a hang-up,
// Ctrl-C, kill, a closed pipe on standard output, SIGUSR1, SIGALRM, the
// real-time signals ...), and a crash, which also says so on standard
// error, even when the stack has run out.
#pragma once

namespace host {

// Handles each of those signals not ignored at the start: the handler
// removes the unfinished pictures' files and raises the signal again with
// its default action, so the run's status is the signal's as before.
void remove_unfinished_pictures_on_ending_signals();

}  // namespace host
