// Whether calbrix sets the terminal's title, decided from what the terminal
// is: only where the terminal keeps a stack of titles that gives the user's
// own back at the end (xterm's CSI 22 t and CSI 23 t). terminfo's XT flag
// does not tell: st's entry has it and st keeps no stack; kitty keeps one
// and xterm-kitty lacks the flag.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

struct TitleRule {
  std::string_view term;  // TERM, or the start of TERM before a '-' or '.'
  bool needs_tmux;        // only inside tmux ($TMUX set)
  bool title_stack;       // the terminal gives the title back
  std::string_view terminal;
};

// The table, first match wins; a TERM it does not name gets no title.
std::span<const TitleRule> title_rules();

// Whether the terminal of `term` keeps a stack of titles; `inside_tmux`
// where $TMUX is set.
bool keeps_title_stack(std::string_view term, bool inside_tmux);

// The strings that save, set and give back the title; all empty where the
// title is left alone. `tsl` and `fsl` are terminfo's, where it has them.
struct TitleStrings {
  std::string push, pop, start, end;
};
TitleStrings title_strings(std::string_view term, bool inside_tmux, std::string_view tsl,
                           std::string_view fsl);

}  // namespace host
