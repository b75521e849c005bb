// A headless run that writes pictures, ended by a signal (a hang-up, Ctrl-C,
// kill, a closed pipe on standard output, Ctrl-\), leaves no temporary file
// of a picture behind.
#pragma once

namespace host {

// Handles each of those signals not ignored at the start: the handler
// removes the unfinished pictures' files and raises the signal again with
// its default action, so the run's status is the signal's as before.
void remove_unfinished_pictures_on_ending_signals();

}  // namespace host
