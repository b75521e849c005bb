/*
 * Puts one handler on five signals, asking for each signal's present action before replacing it;
 * the handler takes no state of its own and leaves the list of files to remove_unfinished_files().
 */
#include "host/headless/pictures/ending_signals.h"

#include <signal.h>

#include <array>

#include "picture/files/replacement_file.h"

namespace host {

namespace {

constexpr std::array<int, 5> ending_signals = {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGQUIT};

void on_ending_signal(int sig) {
  picture::remove_unfinished_files();
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  raise(sig);
}

}  // namespace

void remove_unfinished_pictures_on_ending_signals() {
  for (const int sig : ending_signals) {
    struct sigaction old {};
    // A signal ignored on entry, as under nohup, stays ignored.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace host
