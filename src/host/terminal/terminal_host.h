// calbrix in a real terminal, driven through terminfo.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/core/companion.h"
#include "host/snapshot.h"
#include "host/terminal/key_decoder.h"
#include "pc/machine.h"

namespace host {

struct TerminalOptions {
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;  // --palette ansi: the terminal's own colours
  bool turbo = false;         // --turbo: no pacing of the title
  bool no_color = false;      // NO_COLOR: attributes without colour
  bool bell = true;           // false with --no-bell: the speaker is silent
  // ESCDELAY or --esc-delay: how long an Esc waits for what follows it.
  std::chrono::milliseconds escape_delay = KeyDecoder::default_escape_delay;
  std::optional<std::string> record_path;  // --record: an asciicast v2 file
  std::optional<std::string> keylog_path;  // --keylog: the keys as a key script
  std::string shot_dir = ".";              // --shot-dir: where F12 puts its PNG
  // The calculator's base now (16, 10 or 8), so that a pasted number is
  // typed in it; none: pastes are typed as they are.
  std::function<int()> current_base;
  // What the program reports of itself, for the key bar and the title to
  // say what is true now; none: they show the keys to know.
  std::function<ProgramActivity()> activity;
  // The registers, for the copy key (F11, Esc y) and the legend; none:
  // neither.
  std::function<ProgramRegisters()> registers;
  bool legend = true;  // false with --no-legend: no legend below the key bar
};

// Runs the program (the callable, given the Machine to bind to) on a Machine
// shown in the terminal on standard input and output; gives the terminal
// back in every ending. Returns the process exit status: the program's; 2
// (with a message on standard error) when standard input or output is no
// terminal, the terminal cannot be driven or the recording cannot be
// opened; 1 when the recording could not be written to its end (the status
// is kept when it says more); 128 + the signal's number after
// a signal whose default action ends the process; 129, as for SIGHUP, when
// the terminal has gone away.
int run_terminal(const TerminalOptions& options,
                 const std::function<int(pc::Machine&)>& program_main);

}  // namespace host
